#include "session.h"

#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/DataHelper.h"
#include "app/GameApplication.h"
#include "engine/desktop.h"
#include "engine/platform.h"
#include "scenes/BaseLevelScene.h"
#include "scenes/LevelScene.h"
#include "app/GameConstants.h"
#include "engine/physics.h"
#include "slides/CourseSlide.h"
#include "sprites/GameDefines.h"
#include "sprites/ScenerySprites.h"
#include "sprites/TomSprite.h"

#ifndef PELMORA_SIM_ASSET_DIR
#define PELMORA_SIM_ASSET_DIR ""
#endif

namespace sim {

namespace fs = std::filesystem;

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
    env.assetRoot = engine::FileUtils::instance().getAssetRoot();
    std::error_code ec;
    if (!fs::is_directory(fs::path(env.assetRoot) / "res_small", ec) && *PELMORA_SIM_ASSET_DIR &&
        config.assetRoot.empty()) {
        // Not installed next to its assets: the build's own asset folder.
        env.assetRoot = PELMORA_SIM_ASSET_DIR;
        engine::FileUtils::instance().setAssetRoot(env.assetRoot);
    }
    if (env.assetRoot.empty() || !fs::is_regular_file(fs::path(env.assetRoot) / "res_small" / "common.plist", ec)) {
        error = "no game assets at '" + env.assetRoot +
                "' (res_small/common.plist is missing); build the 'assets' target or pass --assets DIR";
        engine::platform::shutdown();
        return false;
    }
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

void shutdownEnvironment(Environment& env) {
    engine::SceneController::instance().reset();
    engine::ReleasePool::instance().drain();
    engine::platform::shutdown();  // removes the settings folder
    env.settingsFolder.clear();
}

std::string CandyId::name() const {
    char text[32];
    std::snprintf(text, sizeof text, "%d_%02d/%d", level, slide, piece);
    return text;
}

std::vector<engine::Node*> findButtons(engine::Node* root) {
    std::vector<engine::Node*> found;
    if (!root) return found;
    std::vector<engine::Node*> stack{root};
    while (!stack.empty()) {
        engine::Node* node = stack.back();
        stack.pop_back();
        if (dynamic_cast<engine::Button*>(node)) found.push_back(node);
        const auto& children = node->getChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    return found;
}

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
        auto* slide = dynamic_cast<CourseSlide*>(s);
        if (!slide || !slide->getGround()) return;
        const SlideLayout& layout = slide->getLayout();
        if (givenFloor(layout.level, layout.number)) return;
        const float half = layout.groundHeight() * 0.5f;
        const float top = 121.0f - GROUND_LINE_Y - half;
        const float bottom = layout.floorBottom();
        const engine::Vec2 box[4] = {{-192, bottom}, {-192, top}, {192, top}, {192, bottom}};
        engine::PhysicsBody* body = engine::PhysicsBody::create();
        body->addShape(engine::PhysicsShapePolygon::create(box, 4, GameBodies::bodyMaterial()));
        GameBodies::makeGroundBody(body);
        slide->getGround()->setPhysicsBody(body);
    };
    for (Slide* s : level->getAwakeSlides()) flatten(s);
    for (Slide* s : level->getSleepingSlides()) flatten(s);
}

}  // namespace

// --- Session --------------------------------------------------------------------------

Session::Session() = default;

Session::~Session() {
    auto& controller = engine::SceneController::instance();
    controller.reset();
    engine::ReleasePool::instance().drain();
}

bool Session::launch(int levelNumber, std::uint32_t seed, engine::Size frameSize, bool offscreen, std::string& error) {
    auto& controller = engine::SceneController::instance();
    controller.reset();
    engine::ReleasePool::instance().drain();
    engine::SoundEffectPlayer::instance().clearLogs();
    _frame = 0;
    _levelAge = 0;
    _taps = 0;
    _tapAges.clear();
    _lastLevel = nullptr;
    _eaten.clear();
    _eatenAges.clear();
    _eatenScales.clear();
    _offscreen = nullptr;

    if (offscreen) {
        engine::platform::installTextMeasurer();
        auto view = std::make_unique<engine::desktop::OffscreenView>(frameSize);
        _offscreen = view.get();
        controller.setView(std::move(view));
    } else {
        controller.setView(std::make_unique<engine::HeadlessView>(frameSize));
    }

    // The level the game starts with is the saved one, as for a player.
    DataHelper::setLevel(levelNumber == 2 ? GAME_LEVEL_2 : GAME_LEVEL_1);
    engine::Random::seed(seed);
    _app.reset();
    _app = std::make_unique<GameApplication>();
    if (!_app->start() || !level()) {
        error = "the game did not launch (see the messages above)";
        return false;
    }
    if (_flatFloors) layDesignedFloorsFlat(level());
    afterStep();
    return true;
}

BaseLevelScene* Session::level() const {
    return levels::levelOf(engine::SceneController::instance().getShownScene());
}

TomSprite* Session::tom() const {
    BaseLevelScene* l = level();
    return l ? l->getTom() : nullptr;
}

int Session::state() const {
    BaseLevelScene* l = level();
    return l ? static_cast<int>(l->getGameState()) : 0;
}

engine::Node* Session::tipStartButton() const {
    BaseLevelScene* l = level();
    if (!l || !l->getTipDialog()) return nullptr;
    auto buttons = findButtons(l->getTipDialog());
    return buttons.empty() ? nullptr : buttons.front();
}

engine::Node* Session::messageButton() const {
    BaseLevelScene* l = level();
    if (!l || !l->getMessageDialog()) return nullptr;
    auto buttons = findButtons(l->getMessageDialog());
    return buttons.empty() ? nullptr : buttons.front();
}

bool Session::messageDialogShown() const {
    BaseLevelScene* l = level();
    if (!l || !l->getMessageDialog()) return false;
    engine::ColorLayer* dialog = l->getMessageDialog();
    return dialog->getOpacity() == BaseLevelScene::BACKDROP_OPACITY && !dialog->isCascadeOpacityEnabled();
}

bool Session::tapNext() {
    if (state() != GAME_STATE_RUNNING) return false;
    engine::SceneController::instance().queueInput([] {
        engine::EventDispatcher::instance().touchBegan(kTapPoint);
        engine::EventDispatcher::instance().touchEnded(kTapPoint);
    });
    ++_taps;
    _tapAges.push_back(_levelAge + 1);
    return true;
}

void Session::pressNext(engine::Node* widget) {
    if (!widget) return;
    const engine::Size s = widget->getContentSize();
    const engine::Vec2 centre = widget->convertToWorldSpace(engine::Vec2(s.width * 0.5f, s.height * 0.5f));
    engine::SceneController::instance().queueInput([centre] {
        engine::EventDispatcher::instance().touchBegan(centre);
        engine::EventDispatcher::instance().touchEnded(centre);
    });
}

void Session::seedNext(std::uint32_t seed) {
    engine::SceneController::instance().queueInput([seed] { engine::Random::seed(seed); });
}

void Session::step() {
    engine::SceneController::instance().step(kFrame);
    ++_frame;
    afterStep();
}

void Session::afterStep() {
    BaseLevelScene* l = level();
    if (l != _lastLevel) {
        _lastLevel = l;
        _levelAge = 0;
        _taps = 0;
        _tapAges.clear();
        _eaten.clear();
        _eatenAges.clear();
        _eatenScales.clear();
    }
    if (l && _frame > 0) ++_levelAge;
    trackCandies();
}

void Session::trackCandies() {
    BaseLevelScene* l = level();
    if (!l || !l->isRunning()) return;
    for (Slide* s : l->getAwakeSlides()) {
        auto* slide = dynamic_cast<CourseSlide*>(s);
        if (!slide || !slide->isRunning()) continue;
        const SlideLayout& layout = slide->getLayout();
        for (int n = 1; n <= layout.pieceCount; ++n) {
            if (layout.pieces[n - 1].kind != PieceKind::CANDY) continue;
            bool known = false;
            for (const CandyId& c : _eaten)
                if (c.slide == layout.number && c.piece == n) known = true;
            // An eaten candy leaves the world at once and its node goes 0.3 s
            // later: it is looked at only while it has not been seen eaten.
            if (known) continue;
            engine::Node* candy = slide->getPiece(n);
            engine::PhysicsBody* body = candy ? candy->getPhysicsBody() : nullptr;
            if (body && !body->isInWorld()) {
                _eaten.push_back(CandyId{layout.level, layout.number, n});
                _eatenAges.push_back(_levelAge);
                TomSprite* hero = l->getTom();
                _eatenScales.push_back(hero ? hero->getScale() : 0.0f);
            }
        }
    }
}

}  // namespace sim
