/*
 * Puts the engine's process-wide singletons into a known state before each test and clears them
 * afterwards. In between, tests drive the game by stepping the scene controller and handing
 * touches straight to the event dispatcher. The managers are rebuilt after the asset root, search
 * path, settings folder and language are in place. Nothing here waits on a clock: time passes by
 * the `dt` given to each step.
 */
#include "game_test_support.h"

#include <cmath>
#include <unistd.h>

#include "app/GameApplication.h"
#include "scenes/LevelScene.h"
#include "services/ResManager.h"
#include "services/SoundManager.h"

namespace gametest {

void GameTest::SetUp() {
    // What the platform takes from the game's config when it is installed.
    const engine::platform::Config config = GameApplication::platformConfig();
    engine::SceneController::instance().setDefaultDesignSize(config.designSize);
    engine::SceneController::instance().reset();
    engine::SettingsStore::instance().setHeader(config.settingsHeader);
    engine::FileUtils::instance().setAssetRoot(PELMORA_TEST_ASSETS);
    engine::FileUtils::instance().setSearchPaths({"res_small"});
    // The process id and test name keep test processes running side by side out of each other's
    // settings.
    _settings = std::filesystem::temp_directory_path() /
                ("pelmora-game-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(_settings);
    engine::SettingsStore::instance().setFolder(_settings.string());
    engine::Random::seed(2024);
    engine::SoundEffectPlayer::instance().setLogging(true);
    // Sheets of another picture set may linger from an earlier test in this process.
    engine::SpriteFrameCache::instance().removeAll();
    restartManagers("en");
    // Cleared after the managers are rebuilt, so that nothing logged during set-up counts as a
    // sound of the test.
    engine::SoundEffectPlayer::instance().clearLogs();
}

void GameTest::TearDown() {
    engine::SceneController::instance().reset();
    engine::SettingsStore::instance().setHeader(engine::SettingsStore::kDefaultHeader);
    engine::ReleasePool::instance().drain();
    engine::Device::setLanguageOverride("");
    // The error_code overload keeps a failed removal from throwing out of the tear-down.
    std::error_code ec;
    std::filesystem::remove_all(_settings, ec);
}

void GameTest::restartManagers(const std::string& language) {
    // Language and settings come first, so the managers built below start from the new values.
    engine::Device::setLanguageOverride(language);
    engine::SettingsStore::instance().reload();
    delete ResManager::getInstance();
    delete SoundManager::getInstance();
    ResManager::getInstance();
    SoundManager::getInstance();
}

void GameTest::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine::SceneController::instance().step(dt);
}

// Rounds to the nearest frame: 0.43 s is 25.8 frames and runs 26.
void GameTest::seconds(float s) { frames(static_cast<int>(std::lround(s * 60.0f))); }

void GameTest::tapAt(engine::Vec2 p) {
    engine::EventDispatcher::instance().touchBegan(p);
    engine::EventDispatcher::instance().touchEnded(p);
}

void GameTest::pressAndRelease(engine::Node* widget, bool releaseOver) {
    const engine::Size s = widget->getContentSize();
    const engine::Vec2 centre = widget->convertToWorldSpace(engine::Vec2(s.width * 0.5f, s.height * 0.5f));
    engine::EventDispatcher::instance().touchBegan(centre);
    // For an unscaled widget 40 points high, the release beside it lands 100 points above the
    // centre, 80 beyond the top edge.
    engine::EventDispatcher::instance().touchEnded(releaseOver ? centre : centre + engine::Vec2(0, s.height * 2 + 20));
}

std::vector<std::string> GameTest::sounds() { return engine::SoundEffectPlayer::instance().getPlayLog(); }

engine::Scene* GameTest::runPhysicsScene() {
    engine::Scene* scene = engine::Scene::createWithPhysics();
    engine::SceneController::instance().runWithScene(scene);
    return scene;
}

BaseLevelScene* runningLevel() { return levels::levelOf(engine::SceneController::instance().getShownScene()); }

}  // namespace gametest
