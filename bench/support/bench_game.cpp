/*
 * Sets the game up for repeatable measurement and holds a level where its first and last awake
 * slides stay the same. setUpGame() comes first; scanStretches() then plays a level through to
 * find such stretches, and HeldStretch replays it up to one and rewinds it for further rounds. A
 * scan's frame numbers fit the replay because runLevel() reseeds the random generator and step()
 * uses a fixed frame time. All of this shares the engine's singletons, so starting a level ends
 * the one before.
 */
#include "bench_game.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/GameApplication.h"
#include "core/GameConstants.h"
#include "engine/engine.h"
#include "engine/fonts.h"
#include "engine/offscreen.h"
#include "engine/platform.h"
#include "scenes/BaseLevelScene.h"
#include "scenes/LevelScene.h"
#include "slides/Slide.h"
#include "sprites/ObstacleSprite.h"
#include "sprites/TomSprite.h"

namespace bench {

namespace {

std::filesystem::path g_settings;

// Runs at exit, so errors go to ec instead of being thrown.
void removeSettings() {
    std::error_code ec;
    if (!g_settings.empty()) std::filesystem::remove_all(g_settings, ec);
}

}  // namespace

std::string assetRoot() {
    if (const char* env = std::getenv("PELMORA_ASSETS"); env && *env) return env;
    return PELMORA_BENCH_ASSETS;
}

void setUpGame(const std::string& resourceSet, float contentScale) {
    engine::FileUtils::instance().setAssetRoot(assetRoot());
    engine::FileUtils::instance().setSearchPaths({resourceSet});
    // The process id keeps programs running side by side out of each other's settings; the folder
    // is cleared in case an earlier process had the same id.
    g_settings = std::filesystem::temp_directory_path() / ("pelmora-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(g_settings);
    std::atexit(removeSettings);
    engine::SettingsStore::instance().setFolder(g_settings.string());
    engine::Device::setLanguageOverride("en");
    engine::Random::seed(kSeed);
    auto& controller = engine::SceneController::instance();
    controller.setDesignResolutionSize(DESIGN_SIZE.width, DESIGN_SIZE.height, engine::ResolutionPolicy::FILL_AND_CROP);
    controller.setContentScaleFactor(contentScale);
    engine::platform::installTextMeasurer(GameApplication::platformConfig().fontFamilies);
}

engine::desktop::OffscreenView* installView(engine::Size frame, bool draw) {
    engine::SceneController::instance().end();
    return swapView(frame, draw);
}

// Does not end the running scene as installView() does, so a level can run up headless and then be
// drawn. The controller owns the view; the returned pointer is borrowed, and null when headless.
engine::desktop::OffscreenView* swapView(engine::Size frame, bool draw) {
    auto& controller = engine::SceneController::instance();
    if (!draw) {
        controller.setView(std::make_unique<engine::HeadlessView>(frame));
        return nullptr;
    }
    auto view = std::make_unique<engine::desktop::OffscreenView>(frame);
    engine::desktop::OffscreenView* raw = view.get();
    controller.setView(std::move(view));
    return raw;
}

BaseLevelScene* runLevel(int number) {
    auto& controller = engine::SceneController::instance();
    controller.end();
    engine::ReleasePool::instance().drain();
    // Seeded right before the scene is built, so that each build of a level starts from the same
    // random sequence.
    engine::Random::seed(kSeed);
    engine::Scene* scene = levels::createScene(number);
    BaseLevelScene* level = levels::levelOf(scene);
    if (!level) {
        std::fprintf(stderr, "bench: level %d could not be built (assets at %s)\n", number, assetRoot().c_str());
        return nullptr;
    }
    controller.runWithScene(scene);
    return level;
}

void startRun(BaseLevelScene* level, Hero hero) {
    // Calls the close handler directly, with no player to close the dialog.
    level->onTipDialogClosed();
    if (hero == Hero::FLOATING) {
        level->getTom()->enableGravity(false);
    } else {
        level->getTom()->enablePhysics(false);
    }
}

int awakeAnimatedPieces(const BaseLevelScene* level) {
    int n = 0;
    for (const Slide* slide : level->getAwakeSlides())
        for (const engine::Node* piece : slide->getChildren())
            if (dynamic_cast<const ObstacleSprite*>(piece) && piece->getNumberOfRunningActions() > 0) ++n;
    return n;
}

int bodiesInWorld(const BaseLevelScene* level) {
    engine::Scene* scene = level->getScene();
    if (!scene || !scene->getPhysicsWorld()) return 0;
    return static_cast<int>(scene->getPhysicsWorld()->getBodies().size());
}

void step() { engine::SceneController::instance().step(kFrame); }

std::vector<Stretch> scanStretches(int number) {
    std::vector<Stretch> stretches;
    BaseLevelScene* level = runLevel(number);
    if (!level) return stretches;
    startRun(level);
    auto signature = [&] {
        const auto& awake = level->getAwakeSlides();
        return std::make_pair(awake.empty() ? nullptr : awake.front(), awake.empty() ? nullptr : awake.back());
    };
    Stretch current;
    current.animated = awakeAnimatedPieces(level);
    current.bodies = bodiesInWorld(level);
    auto last = signature();
    // Two seconds of frames per slide is far more than any course needs.
    const int limit = 60 * 8 * (static_cast<int>(level->getSleepingSlides().size()) + 8);
    for (int frame = 1; frame <= limit; ++frame) {
        step();
        const auto now = signature();
        if (now != last) {
            // A change at frame 120 gives a stretch begun at 0 its 120 frames, and the next begins
            // at 120. The one still open when the loop ends is dropped, its end unknown.
            current.frames = frame - current.firstFrame;
            stretches.push_back(current);
            current = Stretch();
            current.firstFrame = frame;
            current.animated = awakeAnimatedPieces(level);
            current.bodies = bodiesInWorld(level);
            last = now;
        }
        if (level->getSleepingSlides().empty() && level->getAwakeSlides().size() <= 1) break;
    }
    return stretches;
}

Stretch firstStretch(int number) {
    const std::vector<Stretch> all = scanStretches(number);
    return all.empty() ? Stretch() : all.front();
}

Stretch densestStretch(int number) {
    const std::vector<Stretch> all = scanStretches(number);
    Stretch best;
    for (const Stretch& s : all) {
        // HeldStretch takes two frames off, so three is the least that leaves one. On a full tie
        // the earlier stretch stays.
        if (s.frames < 3) continue;
        if (s.animated > best.animated || (s.animated == best.animated && s.bodies > best.bodies)) best = s;
    }
    return best;
}

HeldStretch::HeldStretch(int number, const Stretch& stretch, Hero hero)
    : _number(number), _stretch(stretch), _hero(hero) {
    build();
    if (!_level) return;
    // Recorded before the step below, because rewind() also steps once after restoring them.
    for (const Slide* slide : _level->getAwakeSlides()) _startX.push_back(slide->getPositionX());
    // For 120 frames from 0, the step below reaches frame 1 and 118 more reach 119, just before
    // the change at 120.
    _window = std::max(1, stretch.frames - 2);
    step();
}

void HeldStretch::build() {
    _level = runLevel(_number);
    if (!_level) return;
    startRun(_level, _hero);
    for (int i = 0; i < _stretch.firstFrame; ++i) step();
}

void HeldStretch::rewind() {
    if (!_level) return;
    if (_hero == Hero::FLOATING) {
        // The floating hero keeps his physics, and moving the slides back would not restore him,
        // so the level is built anew and _level changes.
        build();
        if (_level) step();
        return;
    }
    std::size_t i = 0;
    // Positions are matched by order, so the awake slides must still be those recorded.
    for (Slide* slide : _level->getAwakeSlides())
        if (i < _startX.size()) slide->setPositionX(_startX[i++]);
    step();
}

long peakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // In "VmHWM:  51234 kB", strtol starts after the six-character label, skips the blanks and
        // stops at the unit: 51234. Without such a line the result is -1.
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

}  // namespace bench
