// The test hooks a page offers through the platform: launch parameters, a
// replay of a taps file at fixed frames, and the state probe.
#include "game_test_support.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "app/GameApplication.h"
#include "engine/frame_clock.h"
#include "engine/platform.h"
#include "engine/probes.h"
#include "engine/scene_controller.h"
#include "play/TestHooks.h"
#include "scenes/BaseLevelScene.h"
#include "services/DataHelper.h"

using namespace engine;
using gametest::GameTest;

namespace {

class HooksTest : public GameTest {
protected:
    void TearDown() override {
        platform::setParameters({});
        platform::setFrameDriver({});
        GameTest::TearDown();
    }
    /// Launches as a page would, with these URL parameters.
    void launch(std::map<std::string, std::string> parameters) {
        SceneController::instance().reset();
        SceneController::instance().setView(std::make_unique<HeadlessView>(Size(720, 1280)));
        platform::setParameters(std::move(parameters));
        _app = std::make_unique<GameApplication>();
        ASSERT_TRUE(_app->start());
    }
    /// One display frame as the platform's loop runs it through the frame driver.
    static void displayFrame() {
        const platform::FrameDriver driver = platform::frameDriver();
        for (int i = 0; i < std::max(1, driver.fixedFrames); ++i) {
            if (driver.beforeStep) driver.beforeStep();
            SceneController::instance().step(static_cast<float>(driver.fixedSeconds));
            if (driver.afterStep) driver.afterStep();
        }
    }
    static std::string state() { return platform::askProbe("state"); }
    static bool has(const std::string& json, const std::string& part) { return json.find(part) != std::string::npos; }

    std::unique_ptr<GameApplication> _app;
};

TEST_F(HooksTest, LaunchParametersSeedAndPickTheLevelForThisRunOnly) {
    struct Case {
        std::map<std::string, std::string> parameters;
        int level;
        const char* seed;
    };
    const Case cases[] = {
        {{{"level", "2"}, {"seed", "4294967295"}}, 2, "\"seed\": 4294967295"},  // the largest seed, in 32-bit long too
        {{{"seed", "4294967296"}}, 1, "\"seed\": null"},                        // too large: not seeded
        {{{"seed", "-1"}, {"level", "3"}}, 1, "\"seed\": null"},               // neither: the saved level
        {{}, 1, "\"seed\": null"},
    };
    for (const Case& c : cases) {
        launch(c.parameters);
        const std::string s = state();
        EXPECT_TRUE(has(s, "\"level\": " + std::to_string(c.level))) << s;
        EXPECT_TRUE(has(s, c.seed)) << s;
        EXPECT_TRUE(has(s, "\"saved_level\": 1")) << s;  // the saved level is left alone
        EXPECT_TRUE(has(s, "\"language\": \"en\"")) << s;
    }
    EXPECT_EQ(DataHelper::getLevel(), 1);
}

TEST_F(HooksTest, ATapsReplayPressesStartAndTapsByLevelFrameAtTheAskedSpeed) {
    // The frame in which the run gets under way: the start is pressed in frame 2
    // and the tip dialog fades out first.
    launch({{"level", "1"}, {"seed", "7"}, {"taps", "100000\n"}});
    int start = 0;
    for (int frame = 1; frame <= 300 && !start; ++frame) {
        displayFrame();
        if (has(state(), "GAME_STATE_RUNNING")) start = frame;
    }
    ASSERT_GT(start, 2);

    // A tap before that is not delivered, the one after it is; five frames a display frame.
    const std::string plan = "# a plan\n1\n" + std::to_string(start + 1) + " # the first jump\n\n";
    launch({{"level", "1"}, {"seed", "7"}, {"taps", plan}, {"speed", "5"}});
    EXPECT_EQ(platform::frameDriver().fixedFrames, 5);
    EXPECT_TRUE(has(state(), "\"state\": \"GAME_STATE_READY\""));
    const int displayFrames = (start + 5) / 5 + 1;
    for (int i = 0; i < displayFrames; ++i) displayFrame();
    const std::string s = state();
    EXPECT_FALSE(has(s, "GAME_STATE_READY")) << s;
    EXPECT_TRUE(has(s, "\"frames\": " + std::to_string(displayFrames * 5))) << s;
    EXPECT_TRUE(has(s, "\"taps\": 1")) << s;

    // A broken plan replays nothing: the page plays as usual.
    launch({{"taps", "12\nabc\n"}});
    EXPECT_EQ(platform::frameDriver().fixedFrames, 0);
    for (int i = 0; i < 10; ++i) displayFrame();
    EXPECT_TRUE(has(state(), "\"state\": \"GAME_STATE_READY\""));
}

/// The platform's loop of one display frame as it steps a fixed-frame driver:
/// nothing while the controller is stopped, only the last frame drawn, and
/// the loop ended by a driver that changes. Returns whether its last step was drawn;
/// `stopAfter` stops the controller after that many steps (the page hidden).
bool platformFrame(int& steps, int stopAfter = -1) {
    const platform::FrameDriver driver = platform::frameDriver();
    bool drawn = false;
    for (int i = 0; i < driver.fixedFrames; ++i) {
        if (driver.beforeStep) driver.beforeStep();
        if (!SceneController::instance().isAnimating()) break;
        drawn = i + 1 == driver.fixedFrames;
        SceneController::instance().step(static_cast<float>(driver.fixedSeconds), drawn);
        ++steps;
        if (driver.afterStep) driver.afterStep();
        if (steps == stopAfter) SceneController::instance().stopAnimation();
        if (platform::frameDriver().fixedFrames != driver.fixedFrames) break;
    }
    return drawn;
}

TEST_F(HooksTest, AHeldGameRunsExactlyTheGrantedFramesAndDrawsTheLast) {
    launch({{"level", "1"}, {"seed", "7"}, {"hold", "1"}});
    int steps = 0;
    for (int i = 0; i < 20; ++i) platformFrame(steps);
    EXPECT_EQ(steps, 0) << "a held game ran frames of its own";

    // 25 frames at 10 a display frame: three display frames, the last one drawn.
    EXPECT_EQ(scripted::stepHeld(25), 25);
    int frames = 0;
    bool lastDrawn = false;
    while (scripted::stepHeld(0) > 0 && frames < 10) {
        lastDrawn = platformFrame(steps);
        ++frames;
    }
    EXPECT_EQ(steps, 25);
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(lastDrawn) << "the last granted frame was not drawn";
    for (int i = 0; i < 5; ++i) platformFrame(steps);
    EXPECT_EQ(steps, 25);
    EXPECT_TRUE(has(state(), "\"frames\": 25")) << state();

    // Hidden after 4 of 10 frames and shown again: the other 6 run, the last drawn.
    scripted::stepHeld(10);
    platformFrame(steps, steps + 4);
    EXPECT_EQ(steps, 29);
    platformFrame(steps);
    EXPECT_EQ(steps, 29) << "frames ran while the page was hidden";
    SceneController::instance().startAnimation();
    while (scripted::stepHeld(0) > 0 && frames < 20) {
        lastDrawn = platformFrame(steps);
        ++frames;
    }
    EXPECT_EQ(steps, 35);
    EXPECT_TRUE(lastDrawn) << "the last granted frame was not drawn";

    // speed= sets the frames a display frame; a game that is not held takes no grant.
    launch({{"level", "1"}, {"seed", "7"}, {"hold", "1"}, {"speed", "1"}});
    scripted::stepHeld(3);
    steps = 0;
    EXPECT_TRUE(platformFrame(steps));
    EXPECT_EQ(steps, 1);
    launch({{"level", "1"}, {"hold", "yes"}});
    EXPECT_EQ(scripted::stepHeld(5), -1);
    EXPECT_EQ(platform::frameDriver().fixedFrames, 0);
}

}  // namespace
