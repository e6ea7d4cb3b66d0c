// Building a level scene with its whole course queued, the sheets already
// loaded (the first build of the process is measured by the probe).

#include <benchmark/benchmark.h>

#include "services/ResManager.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/scene_controller.h"
#include "scenes/LevelScene.h"
#include "support/alloc_counter.h"

namespace {

engine::Scene* build(int level) { return levels::createScene(level); }

void BM_BuildLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    engine::SceneController::instance().end();
    // The sheets, and one build to warm up what a build touches.
    ResManager* res = ResManager::getInstance();
    res->cacheLevel(level);
    if (!levels::levelOf(build(level))) {
        state.SkipWithError("the level could not be built");
        return;
    }
    engine::ReleasePool::instance().drain();

    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::allocCounts().cxx;
        engine::Scene* scene = build(level);
        allocations += bench::allocCounts().cxx - before;
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        engine::ReleasePool::instance().drain();  // the scene was never run: this frees it
        state.ResumeTiming();
    }
    state.counters["allocs_per_build"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() ? state.iterations() : 1);
}

}  // namespace

BENCHMARK(BM_BuildLevel)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
