// The benchmark program: the game set up once, at 720 x 1280 with the medium
// picture set, then Google Benchmark. `--stretches` lists the stretches of
// both courses (where the frame benchmarks can hold a level) instead.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "engine/scene_controller.h"
#include "support/bench_game.h"

int main(int argc, char** argv) {
    bench::setUpGame("res_medium", 2.0f);
    bench::installView(engine::Size(720, 1280), false);

    if (argc > 1 && std::strcmp(argv[1], "--stretches") == 0) {
        for (int level = 1; level <= 2; ++level) {
            std::printf("level %d: first frame, frames, awake animated obstacles, bodies\n", level);
            for (const bench::Stretch& s : bench::scanStretches(level))
                std::printf("  %6d %5d %3d %3d\n", s.firstFrame, s.frames, s.animated, s.bodies);
        }
        engine::SceneController::instance().end();
        return 0;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    engine::SceneController::instance().end();
    return 0;
}
