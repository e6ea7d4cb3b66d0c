// The game objects on the real engine: bodies, the hero, candies, scenery and obstacles.
#include "game_test_support.h"

#include <cmath>
#include <limits>
#include <set>

#include "services/ResManager.h"
#include "sprites/CandySprite.h"
#include "sprites/ObstacleSprite.h"
#include "sprites/ScenerySprites.h"
#include "sprites/TomSprite.h"

using namespace engine;
using gametest::GameTest;

namespace {

// Gives each test a running physics scene with gravity and a record of the contacts reported in
// it. Tests that go through a table of cases call SetUp again, so it has to leave nothing behind
// from the case before.
class SpritesTest : public GameTest {
protected:
    Scene* scene = nullptr;
    std::vector<std::pair<int, int>> contacts;  // tags of each reported pair

    void SetUp() override {
        GameTest::SetUp();
        // Needed for the repeated calls within one test; without it the contacts of one case would
        // be counted in the next.
        contacts.clear();
        scene = runPhysicsScene();
        scene->getPhysicsWorld()->setGravity(Vec2(0, -790));
        ContactListener* listener = ContactListener::create();
        listener->onContactBegin = [this](PhysicsContact& c) {
            contacts.emplace_back(c.getShapeA()->getBody()->getNode()->getTag(),
                                  c.getShapeB()->getBody()->getNode()->getTag());
            // True lets the pair go on to the collision step, which the pushing cases depend on.
            return true;
        };
        // The listener is tied to the scene, so each new scene made by SetUp gets its own.
        EventDispatcher::instance().addEventListenerWithSceneGraphPriority(listener, scene);
    }

    // The hero starts with gravity off and therefore hovers where it is put until a test calls
    // enableGravity.
    TomSprite* addTom(GameLevel level = GAME_LEVEL_1, Vec2 at = Vec2(96, 300)) {
        TomSprite* tom = TomSprite::create(level);
        tom->setPosition(at);
        scene->addChild(tom);
        return tom;
    }
    // Centres the anchor first, so that the given point is the middle of the picture whatever
    // anchor the node came with. The node's own type is returned, so a test can create, place and
    // keep it in one expression.
    template <class T>
    T* place(T* node, Vec2 at) {
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setPosition(at);
        scene->addChild(node);
        return node;
    }
};

TEST_F(SpritesTest, EachKindOfBodyHasItsSettings) {
    struct Row {
        Node* node;
        int tag;
        bool dynamic;
        // A push needs category and collision mask to match both ways. A candy's mask 2 against
        // the hero's category 1 gives 2 & 1 = 0, so the hero passes through, while contact test 1
        // & 1 = 1 still reports the touch. Obstacles and clouds have mask 1 and push. The negative
        // groups, one per kind, keep bodies of the same kind apart from the masks altogether: they
        // never collide.
        int group, category, collision, contactTest;
    } rows[] = {
        {TomSprite::create(GAME_LEVEL_1), TAG_TOM, true, -1, 1, 1, 1},
        {CandySprite::create(), TAG_CANDY, false, -2, 1, 2, 1},
        {StaticObstacleSprite::create(OBSTACLE_TYPE_WHITE), TAG_OBSTACLE, false, -3, 1, 1, 1},
        {CloudSprite::create(), TAG_CLOUD, false, -4, 1, 1, 1},
        {FlagSprite::create(), TAG_FLAG, false, -6, 1, 2, 1},
    };
    for (const Row& r : rows) {
        ASSERT_NE(r.node, nullptr);
        PhysicsBody* body = r.node->getPhysicsBody();
        ASSERT_NE(body, nullptr) << r.tag;
        EXPECT_EQ(r.node->getTag(), r.tag);
        EXPECT_EQ(body->isDynamic(), r.dynamic) << r.tag;
        EXPECT_EQ(body->getGroup(), r.group) << r.tag;
        EXPECT_EQ(body->getCategoryBitmask(), r.category) << r.tag;
        EXPECT_EQ(body->getCollisionBitmask(), r.collision) << r.tag;
        EXPECT_EQ(body->getContactTestBitmask(), r.contactTest) << r.tag;
    }
    EXPECT_FALSE(rows[0].node->getPhysicsBody()->isGravityEnabled());
    EXPECT_FLOAT_EQ(rows[0].node->getScale(), 0.478f);
    // The flag's box is the pole's picture, on the flag node's position.
    auto* flag = static_cast<FlagSprite*>(rows[4].node);
    // The node itself has no size, so the body cannot be measured from it; its area is compared
    // with the pole's picture instead.
    EXPECT_EQ(flag->getContentSize(), Size(0, 0));
    EXPECT_EQ(flag->getChildren().size(), 2u);
    EXPECT_EQ(flag->getPhysicsBody()->getShapes()[0]->getArea(),
              flag->getPole()->getContentSize().width * flag->getPole()->getContentSize().height);
}

TEST_F(SpritesTest, TheHeroMeetsEachKindAsTheRulesSay) {
    struct Case {
        const char* what;
        // A factory rather than a finished node, so that each object is made after the loop has
        // set up its scene. The casts are needed because a lambda returning a derived pointer does
        // not convert to this function type.
        Node* (*make)();
        bool pushes;
    } cases[] = {
        {"candy", [] { return static_cast<Node*>(CandySprite::create()); }, false},
        {"flag", [] { return static_cast<Node*>(FlagSprite::create()); }, false},
        {"obstacle", [] { return static_cast<Node*>(StaticObstacleSprite::create(OBSTACLE_TYPE_ORANGE)); }, true},
        {"cloud", [] { return static_cast<Node*>(CloudSprite::create()); }, true},
    };
    for (const Case& c : cases) {
        SetUp();  // a fresh scene per kind
        TomSprite* tom = addTom();
        // Overlap the hero's right side by a few points.
        Node* other = c.make();
        const Rect box = other->getBoundingBox();
        // The hero's radius is 40 x 0.478, about 19, so its right edge is at 115. The other box
        // begins at 96 + 19 - 6 = 109, an overlap of 6 points. The flag has no size of its own, so
        // its centre lands on 109, still inside the hero. Equal heights keep the push sideways.
        place(other, Vec2(96 + 19 + box.size.width * 0.5f - 6, 300));
        frames(10);
        // The begin callback comes once for a lasting overlap, so ten frames still give one entry.
        EXPECT_EQ(contacts.size(), 1u) << c.what;
        const bool moved = std::fabs(tom->getPositionX() - 96) > 0.5f;
        EXPECT_EQ(moved, c.pushes) << c.what << " x " << tom->getPositionX();
    }
}

TEST_F(SpritesTest, SameKindNeverTouchesAndGroundPushesBack) {
    place(StaticObstacleSprite::create(OBSTACLE_TYPE_WHITE), Vec2(200, 200));
    place(StaticObstacleSprite::create(OBSTACLE_TYPE_ORANGE), Vec2(210, 205));
    place(CloudSprite::create(), Vec2(200, 400));  // an obstacle in a cloud changes nothing
    frames(5);
    EXPECT_TRUE(contacts.empty());

    // A ground body as the slides build it: the hero falls onto it.
    GroundSprite* ground = GroundSprite::create(ResManager::getInstance()->getFrameNameGroundFoundation());
    PhysicsBody* body = PhysicsBody::create();
    // Corners are relative to the picture's centre. Placed at y = 60, the top edge is at 60 + 40 =
    // 100.
    const Vec2 square[] = {{-100, -40}, {-100, 40}, {100, 40}, {100, -40}};
    body->addShape(PhysicsShapePolygon::create(square, 4, GameBodies::bodyMaterial()));
    GameBodies::makeGroundBody(body);
    ground->setPhysicsBody(body);
    place(ground, Vec2(96, 60));
    TomSprite* tom = addTom(GAME_LEVEL_1, Vec2(96, 160));
    // Without this the hero would stay at its starting height and never reach the ground.
    tom->enableGravity(true);
    seconds(1.0f);
    EXPECT_GE(contacts.size(), 1u);  // it bounces, so it may touch more than once
    // Resting on the top edge, the hero's centre is one radius above it, at 100 + 19; the 2 points
    // allow for slight sinking in.
    EXPECT_GT(tom->getPositionY(), 100 + 19 - 2);  // on top, not through it
}

// The impulse is 31100 plus 7330 for each candy, counted up to 12 on level 1 and 18 on level 2:
// 31100 + 12 x 7330 = 119060 and 31100 + 18 x 7330 = 163040. Forty candies give no more than the
// limit, and a level outside these two gets the bare 31100.
TEST_F(SpritesTest, JumpImpulseGrowsWithCandiesUpToTheLevelsLimit) {
    struct Case {
        GameLevel level;
        int score;
        float impulse;
    } cases[] = {
        {GAME_LEVEL_1, 0, 31100}, {GAME_LEVEL_1, 1, 38430},  {GAME_LEVEL_1, 12, 119060}, {GAME_LEVEL_1, 40, 119060},
        {GAME_LEVEL_2, 18, 163040}, {GAME_LEVEL_2, 40, 163040}, {static_cast<GameLevel>(3), 10, 31100},
    };
    for (const Case& c : cases) {
        SetUp();
        TomSprite* tom = addTom(c.level);
        frames(1);
        const float mass = tom->getPhysicsBody()->getMass();
        tom->jumpUp(c.score);
        // An impulse on a body at rest gives a speed of impulse / mass, for example 31100 /
        // 114.85, about 271. It is read before another frame can change it.
        EXPECT_NEAR(tom->getPhysicsBody()->getVelocity().y, c.impulse / mass, 0.01f * c.impulse / mass)
            << c.level << "/" << c.score;
    }
    // The hero's mass: 0.1 x pi x (40 x 0.478)^2.
    SetUp();
    TomSprite* tom = addTom();
    frames(1);
    EXPECT_NEAR(tom->getPhysicsBody()->getMass(), 114.85f, 0.1f);
}

TEST_F(SpritesTest, SpeedCapKeepsFallsAndCancelsSideways) {
    TomSprite* tom = addTom();
    struct Case {
        // The sideways part is dropped even when the upward speed is below the cap of 198, and
        // falling speeds pass unchanged however large they are. The last pair sits exactly on the
        // cap.
        Vec2 in, out;
    } cases[] = {{{35, 250}, {0, 198}}, {{-10, -400}, {0, -400}}, {{0, 120}, {0, 120}}, {{0, 198}, {0, 198}}};
    for (const Case& c : cases) {
        tom->getPhysicsBody()->setVelocity(c.in);
        tom->limitJumpUpArea();
        EXPECT_NEAR(tom->getPhysicsBody()->getVelocity().x, c.out.x, 1e-3f);
        EXPECT_NEAR(tom->getPhysicsBody()->getVelocity().y, c.out.y, 1e-3f);
    }
    // Comparisons with NaN are false, so a plain "greater than the cap" test would let it through.
    // The method has to end at 198 here as well.
    tom->getPhysicsBody()->setVelocity(Vec2(0, std::numeric_limits<float>::quiet_NaN()));
    tom->limitJumpUpArea();
    EXPECT_NEAR(tom->getPhysicsBody()->getVelocity().y, 198, 1e-3f);
}

TEST_F(SpritesTest, GrowthTargetsAndMass) {
    struct Case {
        GameLevel level;
        int score;
        float scale;
    } cases[] = {{GAME_LEVEL_1, 1, 0.507f}, {GAME_LEVEL_1, 30, 0.826f}, {GAME_LEVEL_2, 30, 1.0f},
                 {static_cast<GameLevel>(0), 5, 0.478f}};
    for (const Case& c : cases) {
        SetUp();
        TomSprite* tom = addTom(c.level);
        frames(1);
        const float startMass = tom->getPhysicsBody()->getMass();
        tom->growUp(c.score);
        seconds(0.3f);
        EXPECT_NEAR(tom->getScale(), c.scale, 1e-4f) << c.level << "/" << c.score;
        frames(1);
        // The body is a disc, so its mass follows the square of the scale: growing from 0.478 to
        // 1.0 makes it about 4.38 times as heavy.
        const float ratio = (c.scale / 0.478f) * (c.scale / 0.478f);
        EXPECT_NEAR(tom->getPhysicsBody()->getMass() / startMass, ratio, 0.01f * ratio);
    }
}

TEST_F(SpritesTest, BlackoutFreezesAGrowthAndShowsTheNewPictureLater) {
    TomSprite* tom = addTom();
    tom->growUp(6);
    seconds(0.1f);
    tom->blackout();
    const float frozen = tom->getScale();
    // Strictly between the start and the target for 6 candies, 0.478 + 6 x 0.029 = 0.652, which
    // proves that the growth was cut off halfway.
    EXPECT_GT(frozen, 0.478f);
    EXPECT_LT(frozen, 0.652f);
    frames(7);  // 0.117 s
    EXPECT_EQ(tom->getSpriteFrame()->name, "res/common/tom.png");
    // The eighth frame ends at 0.133 s, so the change of picture falls between 0.117 s and that.
    frames(1);
    EXPECT_EQ(tom->getSpriteFrame()->name, "res/common/tom_black_out.png");
    // Far longer than the growth needed to finish, so a growth still running would show in the
    // scale.
    seconds(1.0f);
    EXPECT_FLOAT_EQ(tom->getScale(), frozen);
}

TEST_F(SpritesTest, CandiesDrawEveryLookAndTiltEvenly) {
    std::map<std::string, int> looks;
    std::map<int, int> tilts;
    for (int i = 0; i < 5000; ++i) {
        CandySprite* candy = CandySprite::create();
        ++looks[candy->getSpriteFrame()->name];
        const float r = candy->getRotation();
        // Tilts are whole degrees, so the cast to int below loses nothing.
        ASSERT_EQ(r, std::round(r));
        ++tilts[static_cast<int>(r)];
        // The candies never get a parent, so the pool is emptied every hundred rounds to keep 5000
        // of them from piling up. No candy is used after its own round.
        if (i % 100 == 0) ReleasePool::instance().drain();
    }
    ASSERT_EQ(looks.size(), 5u);
    // Five looks share 5000 draws, 1000 each. The tolerance is about five standard deviations (one
    // is roughly 28), so an even draw hardly ever fails.
    for (auto& [name, n] : looks) EXPECT_NEAR(n, 1000, 150) << name;
    // From -12 to 12 with both ends makes 25 tilts, so 5000 / 25 = 200 are expected of each.
    ASSERT_EQ(tilts.size(), 25u);
    EXPECT_EQ(tilts.begin()->first, -12);
    EXPECT_EQ(tilts.rbegin()->first, 12);
    for (auto& [t, n] : tilts) EXPECT_NEAR(n, 200, 70) << t;
}

TEST_F(SpritesTest, AnEatenCandyReportsNothingMoreAndGoes) {
    addTom();
    CandySprite* candy = place(CandySprite::create(), Vec2(120, 300));
    // Being eaten takes the candy out of the scene, which drops the parent's reference. This one
    // keeps the object alive for the checks that follow.
    RefPtr<CandySprite> hold(candy);
    frames(2);
    // The touch has to be on record before the candy is eaten, or the final count would prove
    // nothing.
    ASSERT_EQ(contacts.size(), 1u);
    candy->beingEated();
    seconds(0.3f);
    EXPECT_EQ(candy->getOpacity(), 0);
    EXPECT_FLOAT_EQ(candy->getScale(), 0.0f);
    EXPECT_EQ(candy->getParent(), nullptr);
    EXPECT_EQ(contacts.size(), 1u);
}

TEST_F(SpritesTest, FlagTextChangesOverOneSecondAndAnEmptyTextKeepsTheOld) {
    FlagSprite* flag = place(FlagSprite::create(), Vec2(200, 300));
    Label* label = flag->getLabel();
    EXPECT_EQ(label->getString(), "End");
    EXPECT_EQ(label->getParent(), flag->getFlag());
    flag->setText("Victory");
    seconds(0.5f);
    // Halfway through, the old text has shrunk and faded away and the new one is already set; the
    // second half brings it back. The small tolerances allow for frames that do not land exactly
    // on the turning point.
    EXPECT_LE(label->getOpacity(), 1);
    EXPECT_NEAR(label->getScale(), 0.0f, 1e-3f);
    EXPECT_EQ(label->getString(), "Victory");
    seconds(0.5f);
    EXPECT_EQ(label->getOpacity(), 255);
    EXPECT_FLOAT_EQ(label->getScale(), 1.0f);

    flag->setText("");
    seconds(1.0f);
    EXPECT_EQ(label->getString(), "Victory");
    EXPECT_EQ(label->getOpacity(), 255);

    // A second change stops the first: only the second text is set.
    flag->setText("Lost");
    // Before the halfway point at 0.5 s, so the first change has not yet set its text when the
    // second one replaces it.
    seconds(0.25f);
    flag->setText("胜利");
    seconds(1.0f);
    EXPECT_EQ(label->getString(), "胜利");
}

TEST_F(SpritesTest, ObstacleDurationsStayInTheirRanges) {
    StaticObstacleSprite* o = StaticObstacleSprite::create(OBSTACLE_TYPE_WHITE);
    std::set<float> shorts, longs;
    for (int i = 0; i < 3000; ++i) {
        const float s = o->getActionDuration();
        const float l = o->getActionLongDuration();
        ASSERT_GE(s, 0.38f - 1e-6f);
        ASSERT_LE(s, 0.58f + 1e-6f);
        ASSERT_GE(l, 2.10f - 1e-6f);
        ASSERT_LE(l, 2.58f + 1e-6f);
        shorts.insert(s);
        longs.insert(l);
    }
    // Durations come in hundredths of a second: 0.38 to 0.58 gives 21 values and 2.10 to 2.58
    // gives 49. With 3000 draws each value is practically certain to turn up.
    EXPECT_EQ(shorts.size(), 21u);
    EXPECT_EQ(longs.size(), 49u);
    // A type the factories do not know yields null rather than a sprite with no picture.
    EXPECT_EQ(StaticObstacleSprite::create(static_cast<ObstacleType>(3)), nullptr);
    EXPECT_EQ(MovingObstacleSprite::create(static_cast<ObstacleType>(0), MOVING_DIRECTION_UP), nullptr);
}

TEST_F(SpritesTest, MovingObstacleDartsAndDriftsBack) {
    MovingObstacleSprite* o =
        place(MovingObstacleSprite::create(OBSTACLE_TYPE_ORANGE, MOVING_DIRECTION_UP), Vec2(100, 200));
    EXPECT_EQ(o->getDistance(), 155.0f);
    o->runAnimation();
    // Follow one cycle frame by frame: up 155 quickly, a pause, back slowly, a pause.
    int up = -1, leaves = -1, back = -1;
    float lowest = 1e9f, highest = -1e9f;
    // The longest cycle is 0.58 + 0.15 + 2.58 + 0.15 = 3.46 s, so four seconds hold a whole one.
    for (int frame = 1; frame <= 60 * 4; ++frame) {
        frames(1);
        const float y = o->getPositionY();
        EXPECT_NEAR(o->getPositionX(), 100.0f, 1e-4f);
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
        // Exact comparison is intended: a move ends precisely on its target, 200 + 155.
        if (up < 0 && y == 355.0f) up = frame;
        if (up >= 0 && leaves < 0 && y < 355.0f) leaves = frame;
        if (leaves >= 0 && back < 0 && y == 200.0f) back = frame;
    }
    EXPECT_EQ(lowest, 200.0f);
    EXPECT_EQ(highest, 355.0f);
    // Being last in the chain, this mark also proves that the other two were found.
    ASSERT_GT(back, 0);
    // At 60 frames a second 0.38 s is 22.8 frames, so the target is first met on frame 23; 0.58 s
    // is 34.8, giving 35.
    EXPECT_GE(up, 23);  // 0.38 s
    EXPECT_LE(up, 35);  // 0.58 s
    EXPECT_NEAR(leaves - up, 9, 1);  // the 0.15 s pause
    // The count starts on the first frame already below the top, one frame into the drift, so 2.10
    // s or 126 frames may read as 125.
    EXPECT_GE(back - leaves, 125);   // 2.10 s
    EXPECT_LE(back - leaves, 156);   // 2.58 s

    // A second start does not add up: it starts over from where it is.
    o->runAnimation();
    EXPECT_EQ(o->getNumberOfRunningActions(), 1u);
    o->stopAnimation();
    const Vec2 frozen = o->getPosition();
    seconds(1.0f);
    EXPECT_EQ(o->getPosition(), frozen);

    // An unknown direction leaves it still.
    MovingObstacleSprite* odd = place(
        MovingObstacleSprite::create(OBSTACLE_TYPE_WHITE, static_cast<ObstacleMovingDirection>(9), 50), Vec2(50, 50));
    odd->runAnimation();
    seconds(1.0f);
    EXPECT_EQ(odd->getPosition(), Vec2(50, 50));
}

TEST_F(SpritesTest, RotatingObstacleTurnsFifteenDegreesEveryStepAboutAPointOffItsCentre) {
    for (auto [type, sense] : {std::pair{ROTATION_TYPE_CLOCKWISE, 1.0f}, {ROTATION_TYPE_ANTICLOCKWISE, -1.0f}}) {
        RotateObstacleSprite* o = place(RotateObstacleSprite::create(OBSTACLE_TYPE_ORANGE, type), Vec2(100, 300));
        o->runAnimation();
        // Only the anchor moves, not the position, so the given point becomes the pivot and the
        // picture shifts around it.
        EXPECT_EQ(o->getAnchorPoint(), Vec2(0.31f, 0.31f));
        EXPECT_EQ(o->getPosition(), Vec2(100, 300));
        frames(54);  // 0.9 s: five whole steps
        EXPECT_NEAR(o->getRotation(), sense * 75.0f, 1e-3f);
        frames(60 * 45);  // 45.9 s in all: 255 steps
        // The angle is not wrapped at 360: 255 steps of 15 degrees read as 3825, with the sign
        // giving the sense.
        EXPECT_NEAR(o->getRotation(), sense * 15.0f * 255.0f, 0.05f);
        // The picture's centre circles the pivot: 19% of 56 points off on each axis.
        const Vec2 centre = o->convertToWorldSpace(Vec2(28, 28));
        // The pivot is at 0.31 and the centre at 0.5, so they are 0.19 x 56 = 10.64 points apart
        // on each axis, about 15.05 along the diagonal.
        EXPECT_NEAR(centre.distance(Vec2(100, 300)), 0.19f * 56.0f * std::sqrt(2.0f), 0.01f);
        o->stopAnimation();
        const float angle = o->getRotation();
        seconds(1.0f);
        EXPECT_EQ(o->getRotation(), angle);
    }
    RotateObstacleSprite* odd =
        place(RotateObstacleSprite::create(OBSTACLE_TYPE_WHITE, static_cast<ObstacleRotationType>(3)), Vec2(100, 100));
    odd->runAnimation();
    // An unknown rotation type does not even shift the pivot.
    EXPECT_EQ(odd->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(SpritesTest, TwinklingObstacleSwellsWithItsBodyAndKeepsItsLean) {
    TwinkleObstacleSprite* o = place(TwinkleObstacleSprite::create(OBSTACLE_TYPE_ORANGE), Vec2(200, 300));
    o->lean();
    o->runAnimation();
    // The minimums start above and the maximums below whatever can be measured, so the first frame
    // sets them all.
    float biggest = 0, widest = 0, smallest = 10, narrowest = 1000;
    for (int frame = 0; frame < 60 * 3 + 30; ++frame) {  // a whole cycle is at most 3.16 s
        frames(1);
        biggest = std::max(biggest, o->getScale());
        smallest = std::min(smallest, o->getScale());
        const float width = o->getPhysicsBody()->getWorldBounds().size.width;
        widest = std::max(widest, width);
        narrowest = std::min(narrowest, width);
        EXPECT_FLOAT_EQ(o->getRotation(), -45.0f);
    }
    // Sampled once a frame, the turning points are met to within a frame's worth.
    EXPECT_NEAR(biggest, 1.45f, 0.02f);
    EXPECT_NEAR(smallest, 0.08f, 0.01f);
    // The octagon turned 45 degrees is 48 x sqrt(2) = 67.9 points across; the body
    // scales with the picture.
    EXPECT_NEAR(widest, 67.9f * biggest, 1.0f);
    // With 67.9 points at full size, the body should run from about 5.4 points at scale 0.08 to
    // about 98.5 at 1.45.
    EXPECT_NEAR(narrowest, 67.9f * smallest, 1.0f);
    o->stopAnimation();
    const float scale = o->getScale();
    seconds(1.0f);
    EXPECT_EQ(o->getScale(), scale);

    StaticObstacleSprite* s = place(StaticObstacleSprite::create(OBSTACLE_TYPE_WHITE), Vec2(100, 100));
    s->lean();
    // A static obstacle takes the same start and stop calls as the animated kinds, and they must
    // not disturb its lean.
    s->runAnimation();
    s->stopAnimation();
    seconds(0.5f);
    EXPECT_FLOAT_EQ(s->getRotation(), -45.0f);
}

}  // namespace
