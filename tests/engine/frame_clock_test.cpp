// The frame clock every platform loop drives: steps by the elapsed time,
// caps a long gap, and runs nothing while the application is away.
#include "engine_test_support.h"

#include <vector>

#include "engine/frame_clock.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

class CountingApp : public Application {
public:
    bool onLaunch() override { return true; }
    void onBackground() override {
        ++backgrounds;
        SceneController::instance().stopAnimation();
    }
    void onForeground() override {
        ++foregrounds;
        SceneController::instance().startAnimation();
    }
    int backgrounds = 0;
    int foregrounds = 0;
};

std::vector<float> steps;

/// A scene that records the time of every frame it sees.
class Recorder : public Scene {
public:
    static Recorder* create() {
        auto* r = new Recorder();
        r->init();
        r->autorelease();
        return r;
    }
    void update(float dt) override { steps.push_back(dt); }
};

class FrameClockTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Recorder* scene = Recorder::create();
        scene->scheduleUpdate();
        SceneController::instance().runWithScene(scene);
        SceneController::instance().step(0);  // the scene enters
        steps.clear();
    }
};

TEST_F(FrameClockTest, StepsByTheElapsedTimeCappedAndNothingInTheBackground) {
    CountingApp app;
    FrameClock clock;
    EXPECT_TRUE(clock.tick(10.0));   // the first frame steps by nothing
    EXPECT_TRUE(clock.tick(10.02));  // then by the time between frames
    EXPECT_TRUE(clock.tick(13.0));   // a stall of three seconds counts as the cap
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_FLOAT_EQ(steps[0], 0.0f);
    EXPECT_NEAR(steps[1], 0.02f, 1e-5);
    EXPECT_FLOAT_EQ(steps[2], static_cast<float>(FrameClock::kMaxStepSeconds));

    clock.toBackground(app);
    clock.toBackground(app);  // said once
    EXPECT_FALSE(clock.tick(14.0));
    EXPECT_FALSE(clock.tickFixed(1.0 / 60));
    clock.toForeground(app);
    clock.toForeground(app);
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
    // The time away is not stepped.
    EXPECT_TRUE(clock.tick(100.0));
    EXPECT_TRUE(clock.tickFixed(1.0 / 60));
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_FLOAT_EQ(steps[3], 0.0f);
    EXPECT_NEAR(steps[4], 1.0f / 60, 1e-6);
}

TEST_F(FrameClockTest, FramesOnTheClockAreDueWhateverThePace) {
    FrameClock clock;
    const double step = 1.0 / 60;
    EXPECT_EQ(clock.dueFrames(5.0, step), 1);              // the first call owes a frame
    EXPECT_EQ(clock.dueFrames(5.0 + 0.5 * step, step), 0); // a fast display waits
    EXPECT_EQ(clock.dueFrames(5.0 + 1.0 * step, step), 1);
    EXPECT_EQ(clock.dueFrames(5.0 + 3.2 * step, step), 2); // a slow one catches up
    EXPECT_EQ(clock.dueFrames(5.0 + 4.0 * step, step), 1); // and keeps what was left over
    EXPECT_EQ(clock.dueFrames(60.0, step), 15);            // a stall counts as the cap
    SceneController::instance().stopAnimation();
    EXPECT_EQ(clock.dueFrames(61.0, step), 0);
    SceneController::instance().startAnimation();
    EXPECT_EQ(clock.dueFrames(70.0, step), 1);  // the time stopped is not owed
    EXPECT_TRUE(steps.empty());                 // it only counts; the loop steps
}

}  // namespace
