// The frame figures that the browser benchmark compares between the native
// build and WebAssembly: the same program, built both ways from the same
// sources, timing the same frames. scripts/bench --web runs the two builds
// in turns and prints the ratios.
//
//   pelmora_frames [--batches N] [--assets DIR]
//
// Prints one JSON line: which build it is, the stretches it held, and for
// each figure the median time of a frame over N batches (7 by default), in
// microseconds, with every batch's own figure.
//
//   step_level2_start     level 2's first stretch, headless: input, the
//                         per-frame callbacks, animations, Box2D's step, the
//                         release pool (no drawing)
//   step_level2_densest   the same at level 2's densest stretch
//   drawn_level2_densest  the densest stretch drawn at 720 x 1280 by the
//                         engine's own painter into a memory picture (the
//                         medium set), nothing shown
//
// Each batch is one whole window of the held stretch (the frames in which no
// slide wakes or retires), so every side times the same frames; the rewind
// between batches is not timed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/GameConstants.h"
#include "engine/scene_controller.h"
#include "scenes/BaseLevelScene.h"
#include "support/bench_game.h"

#if !defined(__EMSCRIPTEN__) && defined(PELMORA_FRAMES_NO_BOX2D_CLOCK)
#include <box2d/b2_timer.h>
// Box2D reads the clock a dozen times a step for its profile, which the game
// never looks at. Its wasm build has no clock to read (the timer is empty
// there), so the native side takes the same empty timer: these definitions
// stand in for the shared library's, whose calls go through the PLT. The
// count proves it at run time.
namespace {
unsigned long g_timerCalls = 0;
}
b2Timer::b2Timer() { ++g_timerCalls; }
void b2Timer::Reset() { ++g_timerCalls; }
float b2Timer::GetMilliseconds() const {
    ++g_timerCalls;
    return 0.0f;
}
#define PELMORA_BOX2D_CLOCK "none (empty timer, like wasm's Box2D)"
#define PELMORA_TIMER_CALLS g_timerCalls
#elif defined(__EMSCRIPTEN__)
#define PELMORA_BOX2D_CLOCK "none (wasm's Box2D has no clock)"
#define PELMORA_TIMER_CALLS 0ul
#else
#define PELMORA_BOX2D_CLOCK "gettimeofday"
#define PELMORA_TIMER_CALLS 0ul
#endif

namespace {

using Clock = std::chrono::steady_clock;

struct Figure {
    const char* name;
    bool densest;
    bool draw;
};

const Figure kFigures[] = {
    {"step_level2_start", false, false},
    {"step_level2_densest", true, false},
    {"drawn_level2_densest", true, true},
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// Microseconds per frame, one value per batch; empty when the level could not be held.
std::vector<double> timeFigure(const Figure& figure, const bench::Stretch& stretch, int batches) {
    bench::installView(engine::Size(720, 1280), false);
    bench::HeldStretch held(2, stretch);
    if (!held.level()) return {};
    if (figure.draw) bench::swapView(engine::Size(720, 1280), true);
    // One window first: textures, label pictures and containers are in place after it.
    for (int i = 0; i < held.window(); ++i) bench::step();
    std::vector<double> perBatch;
    for (int b = 0; b < batches; ++b) {
        held.rewind();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < held.window(); ++i) bench::step();
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        perBatch.push_back(us / held.window());
    }
    const bool running = held.level()->getGameState() == GAME_STATE_RUNNING;
    engine::SceneController::instance().end();
    if (!running) return {};
    return perBatch;
}

std::string stretchJson(const bench::Stretch& s) {
    char text[160];
    std::snprintf(text, sizeof text, "{\"first_frame\": %d, \"frames\": %d, \"animated\": %d, \"bodies\": %d}",
                  s.firstFrame, s.frames, s.animated, s.bodies);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    int batches = 7;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--batches") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            batches = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc) {
            // Node hands a wasm program none of its environment: the folder comes in here.
            setenv("PELMORA_ASSETS", argv[++i], 1);
        } else {
            std::fprintf(stderr, "usage: pelmora_frames [--batches N] [--assets DIR]\n");
            return 2;
        }
    }
    bench::setUpGame("res_medium", 2.0f);
    bench::installView(engine::Size(720, 1280), false);
    const bench::Stretch first = bench::firstStretch(2);
    const bench::Stretch densest = bench::densestStretch(2);
    if (first.frames <= 0 || densest.frames <= 0) {
        std::fprintf(stderr, "pelmora_frames: level 2 has no stretch to hold (assets at %s)\n",
                     bench::assetRoot().c_str());
        return 1;
    }
#ifdef __EMSCRIPTEN__
    const char* side = "wasm";
#else
    const char* side = "native";
#endif
    std::string out = std::string("{\"side\": \"") + side + "\", \"box2d_clock\": \"" PELMORA_BOX2D_CLOCK "\"";
    out += ", \"start\": " + stretchJson(first) + ", \"densest\": " + stretchJson(densest) + ", \"figures\": {";
    bool firstFigure = true;
    for (const Figure& figure : kFigures) {
        const std::vector<double> us = timeFigure(figure, figure.densest ? densest : first, batches);
        if (us.empty()) {
            std::fprintf(stderr, "pelmora_frames: %s: the run ended while the level was held\n", figure.name);
            return 1;
        }
        char head[96];
        std::snprintf(head, sizeof head, "%s\"%s\": {\"median_us\": %.3f, \"batches_us\": [", firstFigure ? "" : ", ",
                      figure.name, median(us));
        out += head;
        for (std::size_t i = 0; i < us.size(); ++i) {
            char v[32];
            std::snprintf(v, sizeof v, "%s%.3f", i ? ", " : "", us[i]);
            out += v;
        }
        out += "]}";
        firstFigure = false;
    }
    out += "}, \"box2d_timer_calls\": " + std::to_string(PELMORA_TIMER_CALLS) + "}";
    std::printf("%s\n", out.c_str());
    return 0;
}
