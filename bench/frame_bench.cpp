// One frame of a running level: input, per-frame callbacks, animations,
// physics, drawing (when a view draws) and the release pool, as
// SceneController::step runs it. The level is held on one stretch of its
// course (see HeldStretch), so every timed frame is an ordinary one: no slide
// wakes or retires in it.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>

#include "core/GameConstants.h"
#include "engine/scene_controller.h"
#include "scenes/BaseLevelScene.h"
#include "support/alloc_counter.h"
#include "support/bench_game.h"

namespace {

enum class Where { LEVEL1_START, LEVEL2_START, LEVEL2_DENSEST, LEVEL2_START_HERO_FLOATING };

int levelOf(Where where) { return where == Where::LEVEL1_START ? 1 : 2; }

const bench::Stretch& stretchOf(Where where) {
    static std::map<Where, bench::Stretch> found;
    auto it = found.find(where);
    if (it == found.end()) {
        // The hero floating at his start passes the first stretches unharmed.
        const bench::Stretch s =
            where == Where::LEVEL2_DENSEST ? bench::densestStretch(2) : bench::firstStretch(levelOf(where));
        it = found.emplace(where, s).first;
    }
    return it->second;
}

void runFrames(benchmark::State& state, Where where, bool draw) {
    const bench::Stretch stretch = stretchOf(where);
    // Run up to the stretch without drawing; the same frame size keeps the layout.
    bench::installView(engine::Size(720, 1280), false);
    const bench::Hero hero = where == Where::LEVEL2_START_HERO_FLOATING ? bench::Hero::FLOATING : bench::Hero::DISABLED;
    bench::HeldStretch held(levelOf(where), stretch, hero);
    if (!held.level()) {
        state.SkipWithError("the level could not be built");
        return;
    }
    if (draw) bench::swapView(engine::Size(720, 1280), true);
    // One whole window first: textures, label pictures and the containers'
    // capacities are in place after it, as in any frame after the first few.
    for (int i = 0; i < held.window(); ++i) bench::step();
    held.rewind();

    const bool trap = std::getenv("PELMORA_BENCH_TRAP") != nullptr;
    int left = held.window();
    std::uint64_t cxx = 0, c = 0, frames = 0;
    for (auto _ : state) {
        if (left == 0) {
            state.PauseTiming();
            held.rewind();
            left = held.window();
            state.ResumeTiming();
        }
        const bench::AllocCounts before = bench::allocCounts();
        if (trap) bench::trapNextAllocation(true);
        bench::step();
        if (trap) bench::trapNextAllocation(false);
        const bench::AllocCounts after = bench::allocCounts();
        cxx += after.cxx - before.cxx;
        c += after.c - before.c;
        ++frames;
        --left;
    }
    if (held.level()->getGameState() != GAME_STATE_RUNNING) {
        state.SkipWithError("the run ended while the level was held");
        return;
    }
    const double n = static_cast<double>(frames ? frames : 1);
    state.counters["allocs_per_frame"] = static_cast<double>(cxx) / n;
    state.counters["c_allocs_per_frame"] = static_cast<double>(c) / n;
    state.counters["c_allocs"] = static_cast<double>(c);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["animated"] = stretch.animated;
    state.counters["bodies"] = stretch.bodies;
    state.counters["first_frame"] = stretch.firstFrame;
    state.counters["window"] = held.window();
    engine::SceneController::instance().end();
}

void BM_FrameStep(benchmark::State& state, Where where) { runFrames(state, where, false); }
void BM_FrameDrawn(benchmark::State& state, Where where) { runFrames(state, where, true); }

}  // namespace

BENCHMARK_CAPTURE(BM_FrameStep, level1_start, Where::LEVEL1_START)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FrameStep, level2_start, Where::LEVEL2_START)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FrameStep, level2_densest, Where::LEVEL2_DENSEST)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FrameStep, level2_start_hero_floating, Where::LEVEL2_START_HERO_FLOATING)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FrameDrawn, level1_start, Where::LEVEL1_START)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FrameDrawn, level2_start, Where::LEVEL2_START)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FrameDrawn, level2_densest, Where::LEVEL2_DENSEST)->Unit(benchmark::kMicrosecond)->UseRealTime();
