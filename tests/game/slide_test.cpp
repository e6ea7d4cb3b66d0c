// The slide template: what a slide holds, where, and what it animates.
#include "game_test_support.h"

#include "services/ResManager.h"
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"
#include "sprites/CandySprite.h"
#include "sprites/ObstacleSprite.h"
#include "sprites/ScenerySprites.h"

using namespace engine;
using namespace course;
using gametest::GameTest;

namespace {

/// A slide of our own through the same template, on the ground picture of slide 2_26 (384 x 8).
class TestSlide : public CourseSlide {
public:
    // Creation in two steps: a slide whose init fails was never handed to the release pool, so it
    // is deleted here and the caller gets null. After autorelease the caller holds no reference of
    // its own; adding the slide to a parent is what keeps it.
    static TestSlide* create(const SlideLayout& layout) {
        auto* s = new TestSlide();
        if (!s->initWithLayout(layout, &ResManager::getFrameNameGround_2_26)) {
            delete s;
            return nullptr;
        }
        s->autorelease();
        return s;
    }
    int getSlideId() override { return 999; }
    void runAnimation() override { runAnimatedPieces(); }
    void stopAnimation() override { stopAnimatedPieces(); }
};

// Built once, on first use, and shared by the tests, which also read the expected centres back
// from it. The list {4, 2} counts pieces from 1, so it names the rotating and the moving obstacle.
// The twinkling one, piece 5, is not in it, and the start test relies on that.
const SlideLayout& testLayout() {
    static const SlideLayout layout = slide(
        2, 26, {466, 454, 262, 250},
        {staticObstacle(ORANGE, 47, 200, LEANED), movingObstacle(WHITE, UP, 50, 143, 300), candy(239, 300),
         rotatingObstacle(ORANGE, CLOCKWISE, 335, 300), twinklingObstacle(WHITE, -20, 250, LEANED)},
        {4, 2},
        {polygon({{-192, -189}, {-192, -2}, {0, -2}, {0, -189}}),
         polygon({{0, -189}, {0, -2}, {100, 40}, {192, 40}, {192, -189}})});
    return layout;
}

class SlideTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Level 2 is the level of the test layout and of its ground picture, so it is cached
        // before a test creates a slide.
        ResManager::getInstance()->cacheLevel(2);
    }
};

TEST_F(SlideTest, ChildrenComeInTemplateOrderAtTheirPlaces) {
    TestSlide* s = TestSlide::create(testLayout());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(384, 682));
    const std::vector<Node*>& children = s->getChildren();
    ASSERT_EQ(children.size(), 11u);  // foundation, 4 clouds, 5 pieces, ground

    // Foundation first: hanging from y = 120.
    EXPECT_EQ(children[0]->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(children[0]->getPosition(), Vec2(0, 120));
    // The columns are 96 points apart, a quarter of the 384-point width, and begin one point left
    // of the edge. The bottoms are the layout's four numbers in the same order.
    const float columns[] = {-1, 95, 191, 287};
    const float bottoms[] = {466, 454, 262, 250};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(children[1 + i]->getTag(), TAG_CLOUD);
        EXPECT_EQ(children[1 + i]->getAnchorPoint(), Vec2(0, 0));
        EXPECT_EQ(children[1 + i]->getPosition(), Vec2(columns[i], bottoms[i]));
    }
    EXPECT_NE(dynamic_cast<StaticObstacleSprite*>(children[5]), nullptr);
    EXPECT_FLOAT_EQ(children[5]->getRotation(), -45.0f);
    EXPECT_NE(dynamic_cast<MovingObstacleSprite*>(children[6]), nullptr);
    EXPECT_NE(dynamic_cast<CandySprite*>(children[7]), nullptr);
    EXPECT_NE(dynamic_cast<RotateObstacleSprite*>(children[8]), nullptr);
    EXPECT_NE(dynamic_cast<TwinkleObstacleSprite*>(children[9]), nullptr);
    EXPECT_FLOAT_EQ(children[9]->getRotation(), -45.0f);
    // Children 5 to 9 are the layout's pieces 0 to 4, hence i - 5. The rotating piece still has a
    // centred anchor here because no animation has been started.
    for (int i = 5; i < 10; ++i) {
        EXPECT_EQ(children[i]->getAnchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_EQ(children[i]->getPosition(), testLayout().pieces[i - 5].centre);
    }
    GroundSprite* ground = s->getGround();
    EXPECT_EQ(children[10], ground);
    EXPECT_EQ(ground->getTag(), TAG_GROUND);
    EXPECT_EQ(ground->getAnchorPoint(), Vec2(0, 0));
    // One point below the foundation's top edge at 120, so the two pictures overlap by a point.
    EXPECT_EQ(ground->getPosition(), Vec2(0, 119));
    for (Node* child : children) EXPECT_EQ(child->getLocalZOrder(), 0);
}

TEST_F(SlideTest, GroundBodyStandsWhereThePictureIs) {
    Scene* scene = runPhysicsScene();
    TestSlide* s = TestSlide::create(testLayout());
    // With the anchor halfway up the 682-point slide, y = 341 puts its bottom edge at 341 - 341 =
    // 0.
    s->setAnchorPoint(Vec2(0, 0.5f));
    s->setPosition(0, 341);  // as the level wakes it: slide y is scene y
    scene->addChild(s);
    frames(1);
    PhysicsBody* body = s->getGround()->getPhysicsBody();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isDynamic());
    EXPECT_EQ(body->getGroup(), -5);
    ASSERT_EQ(body->getShapes().size(), 2u);
    // The picture is 384 x 8 at y = 119: its centre is (192, 123), so the vertex
    // (-192, -189) is slide (0, -66) and the top of the second shape is at 163.
    const Rect bounds = body->getWorldBounds();
    EXPECT_NEAR(bounds.minX(), 0, 0.5f);
    EXPECT_NEAR(bounds.maxX(), 384, 0.5f);
    EXPECT_NEAR(bounds.minY(), -66, 0.5f);
    EXPECT_NEAR(bounds.maxY(), 163, 0.5f);
    const std::vector<Vec2> first = body->getShapes()[0]->getWorldOutline();
    // Starts below the lowest vertex, -66, so the outline is sure to raise it. The first polygon
    // tops out 2 points under the picture's centre: 123 - 2 = 121.
    float top = -1000;
    for (Vec2 v : first) top = std::max(top, v.y);
    EXPECT_NEAR(top, 121, 0.5f);
}

TEST_F(SlideTest, StartsAndStopsExactlyItsAnimatedPieces) {
    Scene* scene = runPhysicsScene();
    TestSlide* s = TestSlide::create(testLayout());
    scene->addChild(s);
    s->runAnimation();
    auto running = [&](int piece) { return s->getPiece(piece)->getNumberOfRunningActions(); };
    EXPECT_EQ(running(2), 1u);
    EXPECT_EQ(running(4), 1u);
    EXPECT_EQ(running(5), 0u);  // twinkling, but not in the animated list
    EXPECT_EQ(running(1), 0u);
    // Starting the rotation moves the anchor off the centre, where the template had put it; this
    // becomes the pivot.
    const Vec2 rotatingAnchor = s->getPiece(4)->getAnchorPoint();
    EXPECT_EQ(rotatingAnchor, Vec2(0.31f, 0.31f));
    seconds(1.0f);
    // A step of 15 degrees takes 0.18 s, so one second holds five whole steps, 75 degrees.
    EXPECT_NE(s->getPiece(4)->getRotation(), 0.0f);
    s->stopAnimation();
    EXPECT_EQ(running(2), 0u);
    EXPECT_EQ(running(4), 0u);
    // After one second the moving piece is past its quick dart and pause and is drifting back, so
    // an action left running would show as a change of position in the next second.
    const Vec2 where = s->getPiece(2)->getPosition();
    seconds(1.0f);
    EXPECT_EQ(s->getPiece(2)->getPosition(), where);
}

TEST_F(SlideTest, IdsAndSizesOfTheCourseSlides) {
    // SetUp caches level 2 only, and this test creates slides of both levels.
    ResManager::getInstance()->cacheLevel(1);
    // The id is the level times 100 plus the slide's number: 2 x 100 + 7 = 207.
    EXPECT_EQ(Slide_2_07::create()->getSlideId(), 207);
    EXPECT_EQ(Slide_1_32::create()->getSlideId(), 132);
    EXPECT_EQ(Slide_1_08::create()->getSlideId(), 108);  // "08" is not octal
    EXPECT_EQ(Slide_2_44::create()->getContentSize(), Size(384, 682));
    // A level-1 slide animates nothing.
    Slide_1_04* s = Slide_1_04::create();
    s->runAnimation();
    for (Node* child : s->getChildren()) EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    // The shared foundation takes each level's earth tone; level 1 draws it as it is.
    EXPECT_EQ(s->getGroundFoundation()->getColor(), (engine::Color3B{255, 255, 255}));
    EXPECT_EQ(Slide_2_07::create()->getGroundFoundation()->getColor(), (engine::Color3B{196, 172, 228}));
}

}  // namespace
