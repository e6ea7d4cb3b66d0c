// What has to be measured in a fresh process, since the singletons and caches
// live as long as the process does. Prints one JSON line.
//
//   pelmora_bench_probe launch [--level N] [--frame WxH]
//       The desktop platform (fonts, sounds on SDL's dummy audio driver unless
//       SDL_AUDIODRIVER says otherwise), an offscreen view of the frame size
//       (720x1280 by default), GameApplication::start() and one frame: the
//       time from main() to the first drawn frame, and the peak resident
//       memory (VmHWM) after it. A fresh settings folder, so the level is 1
//       unless --level says otherwise.
//   pelmora_bench_probe build N [--fonts-started]
//       The first and the second LevelScene_N::create() of the process, the
//       sheets loaded before either (the medium set). The first build is also
//       the process's first text, so fontconfig starts in it; --fonts-started
//       makes one label before, to tell the two apart.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/GameApplication.h"
#include "services/ResManager.h"
#include "engine/offscreen.h"
#include "engine/platform.h"
#include "engine/engine.h"
#include "scenes/LevelScene.h"
#include "support/bench_game.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point g_start = Clock::now();

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

int usage() {
    std::fprintf(stderr,
                 "usage: pelmora_bench_probe launch [--level N] [--frame WxH]\n"
                 "       pelmora_bench_probe build N [--fonts-started]\n"
            "       pelmora_bench_probe stretch N\n");
    return 2;
}

int launch(int level, int width, int height) {
    // A private settings folder: SDL takes its preference path from XDG_DATA_HOME.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("pelmora-probe-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    if (!engine::platform::install(GameApplication::platformConfig())) return 1;
    engine::FileUtils::instance().setAssetRoot(bench::assetRoot());
    engine::Device::setLanguageOverride("en");
    if (level) engine::SettingsStore::instance().setInt("level", level);

    auto view = std::make_unique<engine::desktop::OffscreenView>(
        engine::Size(static_cast<float>(width), static_cast<float>(height)));
    engine::desktop::OffscreenView* offscreen = view.get();
    auto& controller = engine::SceneController::instance();
    controller.setView(std::move(view));
    auto* app = new GameApplication();  // lives for the process, as in main()
    if (!app->start()) {
        std::fprintf(stderr, "probe: the launch failed\n");
        return 1;
    }
    controller.step(bench::kFrame);
    const double ms = msSince(g_start);
    const long peak = bench::peakRssKb();

    const engine::Color4B middle = offscreen->pixelAt(width / 2, height / 2);
    const bool drawn = middle.r || middle.g || middle.b;
    const std::string set =
        engine::FileUtils::instance().getSearchPaths().empty() ? "" : engine::FileUtils::instance().getSearchPaths()[0];
    BaseLevelScene* running = levels::levelOf(controller.getRunningScene());
    std::printf(
        "{\"mode\":\"launch\",\"level\":%d,\"frame\":\"%dx%d\",\"set\":\"%s\",\"content_scale\":%g,"
        "\"launch_ms\":%.3f,\"vmhwm_kb\":%ld,\"drawn\":%s,\"sound\":%s}\n",
        running ? static_cast<int>(running->getGameLevel()) : 0, width, height, set.c_str(),
        controller.getContentScaleFactor(), ms, peak, drawn ? "true" : "false",
        !engine::SoundEffectPlayer::instance().isSilentBackend() ? "true" : "false");
    std::fflush(stdout);
    engine::platform::shutdown();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return drawn ? 0 : 1;
}

int build(int level, bool fontsStarted) {
    bench::setUpGame("res_medium", 2.0f);
    ResManager* res = ResManager::getInstance();
    for (int each = 1; each <= LEVEL_COUNT; ++each) res->cacheLevel(each);
    if (fontsStarted) engine::Label::createWithSystemFont("Level 1", 25);
    auto create = [&] { return levels::createScene(level); };
    Clock::time_point t = Clock::now();
    engine::Scene* first = create();
    const double cold = msSince(t);
    const bool ok = levels::levelOf(first) != nullptr;
    engine::ReleasePool::instance().drain();
    t = Clock::now();
    create();
    const double warm = msSince(t);
    engine::ReleasePool::instance().drain();
    std::printf("{\"mode\":\"build\",\"level\":%d,\"fonts_started\":%s,\"cold_ms\":%.3f,\"warm_ms\":%.3f,\"ok\":%s}\n",
                level, fontsStarted ? "true" : "false", cold, warm, ok ? "true" : "false");
    return ok ? 0 : 1;
}

/// Where the benchmarks find level `level`'s densest stretch (the browser
/// benchmark times the page there).
int stretch(int level) {
    bench::setUpGame("res_small", 1.0f);
    const bench::Stretch s = bench::densestStretch(level);
    std::printf("{\"mode\":\"stretch\",\"level\":%d,\"seed\":%u,\"first_frame\":%d,\"frames\":%d,"
                "\"animated\":%d,\"bodies\":%d}\n",
                level, static_cast<unsigned>(bench::kSeed), s.firstFrame, s.frames, s.animated, s.bodies);
    return s.frames > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    if (mode == "launch") {
        int level = 0, width = 720, height = 1280;
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--level") == 0 && i + 1 < argc) {
                level = std::atoi(argv[++i]);
            } else if (std::strcmp(argv[i], "--frame") == 0 && i + 1 < argc) {
                if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 1 || height < 1) return usage();
            } else {
                return usage();
            }
        }
        return launch(level, width, height);
    }
    if (mode == "stretch" && argc == 3) return stretch(std::atoi(argv[2]));
    if (mode == "build" && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--fonts-started") == 0)))
        return build(std::atoi(argv[2]), argc == 4);
    return usage();
}
