// Each touch becomes exactly one gesture: a tap, or a slide in one of four directions.
#include "game_test_support.h"

#include "scenes/BaseScene.h"

using namespace engine;
using gametest::GameTest;

namespace {

// Records the gesture callbacks in order, so a test can see both which gesture came and how many.
class GestureLayer : public BaseScene {
public:
    static GestureLayer* create(PhysicsWorld* world) {
        auto* layer = new GestureLayer();
        layer->init(world);
        layer->autorelease();
        return layer;
    }
    std::vector<std::string> gestures;
    void onTapScreen() override { gestures.push_back("tap"); }
    void onSlideToLeft() override { gestures.push_back("left"); }
    void onSlideToRight() override { gestures.push_back("right"); }
    void onSlideToUp() override { gestures.push_back("up"); }
    void onSlideToDown() override { gestures.push_back("down"); }
};

class GestureTest : public GameTest {
protected:
    GestureLayer* layer = nullptr;
    void SetUp() override {
        GameTest::SetUp();
        Scene* scene = runPhysicsScene();
        layer = GestureLayer::create(scene->getPhysicsWorld());
        scene->addChild(layer);
    }
    // Plays one whole touch and returns its gesture. The record is cleared first, and an empty
    // record gives "", which fails the caller's comparison instead of reading past the end.
    std::string gesture(Vec2 from, Vec2 by) {
        layer->gestures.clear();
        EventDispatcher::instance().touchBegan(from);
        EventDispatcher::instance().touchMoved(from + by * 3.0f);  // the path between does not count
        EventDispatcher::instance().touchEnded(from + by);
        EXPECT_EQ(layer->gestures.size(), 1u);
        EXPECT_EQ(layer->getTouchStart(), Vec2(0, 0));
        return layer->gestures.empty() ? "" : layer->gestures[0];
    }
};

// A slide needs more than 12 points along its longer axis, and that axis must be strictly longer:
// (13, 12.9) goes right, while (20, 20) stays a tap. The (12, 0) case passes through a point 36
// away and must still end as a tap.
TEST_F(GestureTest, TwelvePointsIsStillATap) {
    struct Case {
        Vec2 by;
        const char* gesture;
    } cases[] = {
        {{12, 0}, "tap"},       {{0, -12}, "tap"},     {{5, 5}, "tap"},      {{0, 0}, "tap"},
        {{12.5f, 3}, "right"},  {{-13, 5}, "left"},    {{2, 13}, "up"},      {{3, -12.5f}, "down"},
        {{20, 20}, "tap"},      {{-30, 30}, "tap"},    {{40, -40}, "tap"},   {{13, 12.9f}, "right"},
    };
    for (const Case& c : cases) EXPECT_EQ(gesture(Vec2(100, 300), c.by), c.gesture) << c.by.x << "," << c.by.y;
}

TEST_F(GestureTest, AnchorsAreTheVisibleRectangle) {
    // 720 x 1560 (a tall phone) shows 314.8 of the 384 points of width.
    SceneController::instance().reset();
    SceneController::instance().setView(std::make_unique<HeadlessView>(Size(720, 1560)));
    Scene* scene = runPhysicsScene();
    // Not added to the scene, so it is the autorelease pool that keeps it alive for the reads
    // below.
    GestureLayer* tall = GestureLayer::create(scene->getPhysicsWorld());
    // The full height of 682 stays visible and the width is cut to 314.8, which leaves about 34.6
    // points hidden on each side: the visible x runs from 34.6 to 349.4.
    const float width = 682.0f * 720.0f / 1560.0f;
    EXPECT_NEAR(tall->getPosBottomLeftX(), (384 - width) / 2, 0.01f);
    EXPECT_NEAR(tall->getPosTopRightX(), (384 + width) / 2, 0.01f);
    EXPECT_NEAR(tall->getPosTopLeftY(), 682, 0.01f);
    EXPECT_NEAR(tall->getPosCenterY(), 341, 0.01f);
    EXPECT_EQ(tall->getPhysicsWorld(), scene->getPhysicsWorld());
}

}  // namespace
