/*
 * Sets up the headless platform and drives one game on it frame by frame. initEnvironment() has to
 * succeed first; Session::launch() then clears away the previous game, sets the saved level and
 * the random seed, and starts the app. From there taps and presses are handed in before step(),
 * which runs one frame and lets afterStep() update the tap list and the level watch. The scene
 * controller, release pool and platform are shared by the whole process, so sessions cannot run
 * side by side, and the last must be gone before shutdownEnvironment().
 */
#include "session.h"

#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "services/DataHelper.h"
#include "app/GameApplication.h"
#include "engine/fonts.h"
#include "engine/offscreen.h"
#include "engine/platform.h"
#include "scenes/BaseLevelScene.h"
#include "scenes/LevelScene.h"
#include "core/GameConstants.h"
#include "engine/physics.h"
#include "slides/CourseSlide.h"
#include "core/GameDefines.h"
#include "sprites/ScenerySprites.h"
#include "sprites/TomSprite.h"

#ifndef PELMORA_SIM_ASSET_DIR
#define PELMORA_SIM_ASSET_DIR ""
#endif

namespace sim {

namespace fs = std::filesystem;

// The asset folder is the caller's, else the one in PELMORA_ASSETS, else what the platform finds,
// else the build's own. Failures after the platform has started shut it down again, so
// shutdownEnvironment() is owed only after a true result.
bool initEnvironment(Environment& env, std::string& error) {
    if (env.assetRoot.empty()) {
        if (const char* fromEnv = std::getenv("PELMORA_ASSETS")) env.assetRoot = fromEnv;
    }
    engine::platform::Config config = GameApplication::platformConfig();
    config.assetRoot = env.assetRoot;
    // The headless platform: no window, no sound device, and a settings
    // folder of its own, so the saved level is ours to set and no player's
    // settings are touched.
    if (!engine::platform::install(config)) {
        error = "the headless platform did not start";
        return false;
    }
    // Reads back the folder the platform settled on, since none may have been asked for.
    // config.assetRoot still holds the request, and the fallback below depends on that: a folder
    // named by the user is not silently swapped for another.
    env.assetRoot = engine::FileUtils::instance().getAssetRoot();
    std::error_code ec;
    if (!fs::is_directory(fs::path(env.assetRoot) / "res_small", ec) && *PELMORA_SIM_ASSET_DIR &&
        config.assetRoot.empty()) {
        // Not installed next to its assets: the build's own asset folder.
        env.assetRoot = PELMORA_SIM_ASSET_DIR;
        engine::FileUtils::instance().setAssetRoot(env.assetRoot);
    }
    // One known file stands for the whole asset set. The check comes after the fallback, so it
    // covers whichever folder was chosen, and with ec an unreadable path counts as missing instead
    // of throwing.
    if (env.assetRoot.empty() || !fs::is_regular_file(fs::path(env.assetRoot) / "res_small" / "common.plist", ec)) {
        error = "no game assets at '" + env.assetRoot +
                "' (res_small/common.plist is missing); build the 'assets' target or pass --assets DIR";
        engine::platform::shutdown();
        return false;
    }
    // launch() writes the level to start with into the settings, so a run without a settings
    // folder is refused here.
    env.settingsFolder = engine::SettingsStore::instance().getFolder();
    if (env.settingsFolder.empty()) {
        error = "no settings folder for the run";
        engine::platform::shutdown();
        return false;
    }
    engine::Device::setLanguageOverride(env.language);
    return true;
}

bool startCommandEnvironment(Environment& env, const std::string& assets, const std::string& language) {
    env.assetRoot = assets;
    env.language = language;
    std::string error;
    if (initEnvironment(env, error)) return true;
    std::fprintf(stderr, "pelmora-sim: %s\n", error.c_str());
    return false;
}

// The order matters: the scenes go first, then the objects waiting in the release pool, and last
// the platform they were running on.
void shutdownEnvironment(Environment& env) {
    engine::SceneController::instance().reset();
    engine::ReleasePool::instance().drain();
    engine::platform::shutdown();  // removes the settings folder
    env.settingsFolder.clear();
}

// Level and slide are packed into one number: level 2, slide 18 is 218. This holds for slide
// numbers below 100; slide 101 of level 1 would be taken for slide 1 of level 2.
bool givenFloor(int level, int number) {
    static constexpr int kGiven[] = {101, 102, 104, 124, 131, 201, 202, 218, 226, 243};
    for (int id : kGiven)
        if (id == level * 100 + number) return true;
    return false;
}

namespace {

/// Gives every designed slide of the level one flat floor at y = 121 in place
/// of its own: a box over the slide's width on the common bottom, in the
/// coordinates of the slide's ground picture (which keeps its own size).
void layDesignedFloorsFlat(BaseLevelScene* level) {
    auto flatten = [](Slide* s) {
        // Slides of other kinds, and those without a ground, keep what they have.
        auto* slide = dynamic_cast<CourseSlide*>(s);
        if (!slide || !slide->getGround()) return;
        const SlideLayout& layout = slide->getLayout();
        if (givenFloor(layout.level, layout.number)) return;
        // The body's coordinates start at the middle of the ground picture, so half its height is
        // taken off along with the ground line to bring y = 121 into them. The box runs from -192
        // to 192, the full 384 points of a slide.
        const float half = layout.groundHeight() * 0.5f;
        const float top = 121.0f - GROUND_LINE_Y - half;
        const float bottom = layout.floorBottom();
        const engine::Vec2 box[4] = {{-192, bottom}, {-192, top}, {192, top}, {192, bottom}};
        engine::PhysicsBody* body = engine::PhysicsBody::create();
        body->addShape(engine::PhysicsShapePolygon::create(box, 4, GameBodies::bodyMaterial()));
        GameBodies::makeGroundBody(body);
        slide->getGround()->setPhysicsBody(body);
    };
    // Both lists are gone through, so that slides still asleep at launch have the flat floor as
    // well when their turn comes.
    for (Slide* s : level->getAwakeSlides()) flatten(s);
    for (Slide* s : level->getSleepingSlides()) flatten(s);
}

}  // namespace

// --- Session --------------------------------------------------------------------------

Session::Session() = default;

// The body of a destructor runs before the members are destroyed, so the scenes are gone while the
// app object still exists.
Session::~Session() {
    auto& controller = engine::SceneController::instance();
    controller.reset();
    engine::ReleasePool::instance().drain();
}

bool Session::launch(int levelNumber, std::uint32_t seed, engine::Size frameSize, bool offscreen, std::string& error) {
    auto& controller = engine::SceneController::instance();
    // Whatever an earlier launch left is cleared before anything new is made, so one Session can
    // be launched repeatedly.
    controller.reset();
    engine::ReleasePool::instance().drain();
    engine::SoundEffectPlayer::instance().clearLogs();
    _frame = 0;
    _taps = 0;
    _tapAges.clear();
    _lastLevel = nullptr;
    _watch.reset();
    _offscreen = nullptr;

    if (offscreen) {
        engine::platform::installTextMeasurer();
        auto view = std::make_unique<engine::desktop::OffscreenView>(frameSize);
        // The controller takes over the view, so the plain pointer is fetched before the move. It
        // does not own the view, which is why a new launch sets it to null.
        _offscreen = view.get();
        controller.setView(std::move(view));
    } else {
        controller.setView(std::make_unique<engine::HeadlessView>(frameSize));
    }

    // The level the game starts with is the saved one, as for a player.
    DataHelper::setLevel(levelNumber == 2 ? GAME_LEVEL_2 : GAME_LEVEL_1);
    // Seeding comes before the app starts, so random draws made while the level is being built
    // repeat with the seed too.
    engine::Random::seed(seed);
    // The old app is destroyed first; assigning directly would build the new one while the old one
    // still existed.
    _app.reset();
    _app = std::make_unique<GameApplication>();
    if (!_app->start() || !level()) {
        const std::string& why = controller.getFailure();
        error = why.empty() ? std::string("the game did not launch (see the messages above)") : why;
        return false;
    }
    if (_flatFloors) layDesignedFloorsFlat(level());
    // No frame has run yet; this call makes the new level the known one, so the first step does
    // not take it for a change.
    afterStep();
    return true;
}

BaseLevelScene* Session::level() const { return scripted::shownLevel(); }

TomSprite* Session::tom() const {
    BaseLevelScene* l = level();
    return l ? l->getTom() : nullptr;
}

// Without a level the state is 0.
int Session::state() const {
    BaseLevelScene* l = level();
    return l ? static_cast<int>(l->getGameState()) : 0;
}

engine::Node* Session::tipStartButton() const { return scripted::tipStartButton(); }

engine::Node* Session::messageButton() const { return scripted::messageButton(); }

bool Session::messageDialogShown() const { return scripted::messageDialogShown(); }

bool Session::tapNext() {
    if (!scripted::tapNext()) return false;
    ++_taps;
    // The tap takes effect in the coming frame, hence the 1: at level age 41 it is noted as 42.
    // TimingPlayer reads this list to keep its taps apart.
    _tapAges.push_back(_watch.levelAge() + 1);
    return true;
}

void Session::pressNext(engine::Node* widget) { scripted::pressNext(widget); }

void Session::seedNext(std::uint32_t seed) {
    // The seed is captured by value because the queued function runs after this call has returned.
    engine::SceneController::instance().queueInput([seed] { engine::Random::seed(seed); });
}

void Session::step() {
    engine::SceneController::instance().step(kFrame);
    ++_frame;
    afterStep();
}

void Session::afterStep() {
    BaseLevelScene* l = level();
    // A different level starts with an empty tap list, since ages count from its own first frame.
    // The old pointer is compared but not followed, so the level behind it may already be gone.
    if (l != _lastLevel) {
        _lastLevel = l;
        _taps = 0;
        _tapAges.clear();
    }
    _watch.afterStep();
}

}  // namespace sim
