// The game playing itself: both levels won from the tip dialog to the flag
// and on round again through the real buttons, with the saved level never
// touched; and plans that are not what they should be are refused by name.
#include "game_test_support.h"

#include "app/GameApplication.h"
#include "engine/frame_clock.h"
#include "engine/platform.h"
#include "play/DemoPlayer.h"
#include "scenes/BaseLevelScene.h"
#include "services/DataHelper.h"

using namespace engine;
using gametest::GameTest;

namespace {

class DemoTest : public GameTest {
protected:
    void TearDown() override {
        DemoPlayer::turnOff();
        platform::setParameters({});
        GameTest::TearDown();
    }
};

TEST_F(DemoTest, PlaysBothLevelsToTheFlagAndRoundAgainSavingNothing) {
    SettingsStore::instance().setInt(DataHelper::KEY_LEVEL, 2);  // the player's own level
    ASSERT_TRUE(SettingsStore::instance().flush());
    platform::setParameters({{"demo", "1"}});
    SceneController::instance().setView(std::make_unique<HeadlessView>(Size(384, 682)));
    GameApplication app;
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(DemoPlayer::isOn());
    EXPECT_TRUE(platform::frameDriver().onTheClock);
    // Frames as the platform steps them for the demo: its hooks around each.
    auto frames = [](int n) {
        for (int i = 0; i < n; ++i) {
            const platform::FrameDriver driver = platform::frameDriver();
            if (driver.beforeStep) driver.beforeStep();
            SceneController::instance().step(static_cast<float>(driver.fixedSeconds));
            if (driver.afterStep) driver.afterStep();
        }
    };
    // Whatever the player reached, the demo shows level 1 first.
    ASSERT_NE(gametest::runningLevel(), nullptr);
    EXPECT_EQ(gametest::runningLevel()->getGameLevel(), GAME_LEVEL_1);

    // The ends of the levels as they come: level 1 won, level 2 won, then
    // level 1 again behind its tip dialog.
    std::vector<std::string> ends;
    std::vector<int> scores;
    const BaseLevelScene* seen = nullptr;
    int lastState = 0;
    for (int frame = 0; frame < 60 * 400 && ends.size() < 3; ++frame) {
        frames(1);
        BaseLevelScene* level = gametest::runningLevel();
        if (!level) continue;
        if (level != seen) {
            if (seen) ends.push_back("level " + std::to_string(level->getGameLevel()) + " comes in");
            seen = level;
            lastState = 0;
        }
        const int state = level->getGameState();
        if (state != lastState && state != GAME_STATE_READY && state != GAME_STATE_RUNNING) {
            ends.push_back(gameStateName(state));
            scores.push_back(level->getScore());
        }
        lastState = state;
    }
    ASSERT_EQ(ends.size(), 3u) << "the demo stopped after: " << (ends.empty() ? "nothing" : ends.back());
    EXPECT_EQ(ends[0], "GAME_STATE_WON_LEVEL");
    EXPECT_EQ(ends[1], "level 2 comes in");
    EXPECT_EQ(ends[2], "GAME_STATE_WON_FINAL");
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_GE(scores[0], 12);
    EXPECT_GE(scores[1], 18);
    for (int frame = 0; frame < 60 * 10 && gametest::runningLevel()->getGameLevel() != GAME_LEVEL_1; ++frame)
        frames(1);
    EXPECT_EQ(gametest::runningLevel()->getGameLevel(), GAME_LEVEL_1);
    EXPECT_EQ(gametest::runningLevel()->getGameState(), GAME_STATE_READY);
    EXPECT_FALSE(sounds().empty());

    // Nothing of it reached the settings.
    SettingsStore::instance().reload();
    EXPECT_EQ(SettingsStore::instance().getInt(DataHelper::KEY_LEVEL, 0), 2);
    DemoPlayer::turnOff();
    EXPECT_EQ(DataHelper::getLevel(), 2);
}

TEST_F(DemoTest, PlansThatAreNotThereAreNamed) {
    std::filesystem::create_directories(_settings);
    FileUtils::instance().setAssetRoot(_settings.string());
    std::string error;
    EXPECT_FALSE(DemoPlayer::turnOn(error));
    EXPECT_NE(error.find("demo/level_1.txt"), std::string::npos) << error;
    EXPECT_FALSE(DemoPlayer::isOn());
}

TEST(DemoPlanTest, APlanIsReadOrRefusedWithWhatIsWrong) {
    DemoPlayer::Plan plan;
    std::string error;
    ASSERT_TRUE(DemoPlayer::parsePlan("# made by the simulator\nseed 7\npress 120\n130\n131 # two in a row\n200\n", plan,
                                      error))
        << error;
    EXPECT_EQ(plan.seed, 7u);
    EXPECT_EQ(plan.press, 120);
    EXPECT_EQ(plan.taps, (std::vector<int>{130, 131, 200}));
    DemoPlayer::Plan again;
    ASSERT_TRUE(DemoPlayer::parsePlan(DemoPlayer::writePlan(plan), again, error)) << error;
    EXPECT_EQ(again.taps, plan.taps);

    const std::pair<const char*, const char*> broken[] = {
        {"seed 1\npress 120\n130\nsoon\n", "line 4"},
        {"seed 1\npress 120\n130 131\n", "line 3"},
        {"seed 1\npress 120\n140\n130\n", "do not go up"},
        {"seed 1\n130\n", "no 'seed' or 'press'"},
        {"seed 1\npress 120\n100\n", "no taps after"},
        {"", "no 'seed' or 'press'"},
    };
    for (const auto& [text, why] : broken) {
        EXPECT_FALSE(DemoPlayer::parsePlan(text, plan, error)) << text;
        EXPECT_NE(error.find(why), std::string::npos) << text << ": " << error;
    }
}

}  // namespace
