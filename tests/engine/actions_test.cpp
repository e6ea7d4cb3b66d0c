// Animation timing: actions end in the first frame that reaches their
// duration, and left-over time runs on, so long runs keep their rhythm.
#include "engine_test_support.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::kFrame;

namespace {

class ActionsTest : public EngineTest {
protected:
    Node* node = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        Scene* scene = runScene();
        node = Node::create();
        scene->addChild(node);
    }
};

TEST_F(ActionsTest, EndsInTheFirstFrameThatReachesItsDuration) {
    // 0.5 s is 30 frames of 1/60 s, although 30 float frames sum to a hair under 0.5.
    node->runAction(MoveBy::create(0.5f, Vec2(60, 0)));
    frames(29);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_NEAR(node->getPositionX(), 58.0f, 1e-3f);
    frames(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.0f);

    // 0.12 s is 7.2 frames: done in the 8th.
    int calls = 0;
    node->runAction(Sequence::create({Delay::create(0.12f), CallBack::create([&] { ++calls; })}));
    frames(7);
    EXPECT_EQ(calls, 0);
    frames(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionsTest, SequenceCarriesLeftOverTimeIntoTheNextAction) {
    // One frame of 0.25 s: the 0.1 s move ends and 0.15 s of the second move runs.
    node->runAction(Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)), MoveBy::create(0.3f, Vec2(0, 30))}));
    frames(1, 0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);
    EXPECT_NEAR(node->getPositionY(), 15.0f, 1e-4f);
}

TEST_F(ActionsTest, EndlessTurnKeepsItsRhythmOverHundredsOfCycles) {
    // 15 degrees every 0.18 s: after 432 s (2400 cycles) exactly 36000 degrees.
    for (float sense : {15.0f, -15.0f}) {
        node->stopAllActions();
        node->setRotation(0);
        node->runAction(RepeatForever::create(RotateBy::create(0.18f, sense)));
        frames(60 * 432);
        EXPECT_NEAR(node->getRotation(), sense * 2400.0f, 0.5f) << "sense " << sense;
    }
}

TEST_F(ActionsTest, RepeatedSequenceReturnsToItsStartEveryCycle) {
    auto* cycle = Sequence::create({MoveBy::create(0.4f, Vec2(0, 155)), Delay::create(0.15f),
                                    MoveBy::create(2.2f, Vec2(0, -155)), Delay::create(0.15f)});
    node->runAction(RepeatForever::create(cycle));
    // 2.9 s per cycle; check the top and the bottom of the 100th cycle.
    frames(static_cast<int>(std::lround(99 * 2.9 * 60)) + 24);
    EXPECT_NEAR(node->getPositionY(), 155.0f, 0.5f);
    frames(static_cast<int>(std::lround(2.9 * 60)) - 24);
    EXPECT_NEAR(node->getPositionY(), 0.0f, 0.5f);
}

TEST_F(ActionsTest, CallbacksRunInEveryCycleAndEveryRun) {
    int calls = 0;
    node->runAction(RepeatForever::create(
        Sequence::create({CallBack::create([&] { ++calls; }), Delay::create(0.1f)})));
    frames(19);  // 0.317 s: cycles at 0, 0.1, 0.2, 0.3
    EXPECT_EQ(calls, 4);
    node->stopAllActions();
    // The same action object run twice calls twice.
    RefPtr<Action> once(CallBack::create([&] { ++calls; }));
    node->runAction(once.get());
    frames(1);
    node->runAction(once.get());
    frames(1);
    EXPECT_EQ(calls, 6);
    // Running what already runs changes nothing: it still moves at its own pace.
    Action* move = node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    node->runAction(move);
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
}

TEST_F(ActionsTest, ParallelGroupEndsWithItsLongestAction) {
    node->runAction(Parallel::create({ScaleTo::create(0.3f, 0.0f), FadeOut::create(0.3f)}));
    frames(9);
    EXPECT_GT(node->getScale(), 0.0f);
    EXPECT_GT(node->getOpacity(), 0);
    frames(9);
    EXPECT_FLOAT_EQ(node->getScale(), 0.0f);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionsTest, StoppingFromInsideACallbackEndsTheSequence) {
    int after = 0;
    node->runAction(Sequence::create({CallBack::create([&] { node->stopAllActions(); }),
                                      CallBack::create([&] { ++after; })}));
    frames(3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RestartingFromInsideACallbackRunsTheNewAction) {
    node->runAction(Sequence::create({CallBack::create([&] {
        node->stopAllActions();
        node->runAction(MoveTo::create(0.1f, Vec2(5, 5)));
    })}));
    frames(10);
    EXPECT_EQ(node->getPosition(), Vec2(5, 5));
}

TEST_F(ActionsTest, ActionsWaitWhileTheirNodeIsNotInTheRunningScene) {
    Node* asleep = Node::create();
    RefPtr<Node> hold(asleep);
    asleep->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    frames(30);
    EXPECT_EQ(asleep->getPositionX(), 0.0f);
    node->addChild(asleep);
    frames(30);
    EXPECT_NEAR(asleep->getPositionX(), 50.0f, 1e-3f);
}

TEST_F(ActionsTest, RemoveSelfDetachesAndTheNodeIsFreed) {
    const long before = Ref::liveCount();
    Node* doomed = Node::create();
    node->addChild(doomed);
    doomed->runAction(Sequence::create({FadeOut::create(0.1f), RemoveSelf::create()}));
    frames(10);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(ActionsTest, FadeToStartsFromTheCurrentOpacity) {
    node->setOpacity(0);
    node->runAction(FadeTo::create(0.9f, 138));
    frames(27);  // halfway
    EXPECT_NEAR(node->getOpacity(), 69, 1);
    frames(27);
    EXPECT_EQ(node->getOpacity(), 138);
}

}  // namespace
