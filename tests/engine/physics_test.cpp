// Physics: which pairs collide and report, mass and impulses, gravity, bodies
// that follow their nodes, and changes made from inside a report.
#include "engine_test_support.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace engine;
using enginetest::EngineTest;
using enginetest::kFrame;

namespace {

constexpr PhysicsMaterial kBodyMaterial(0.1f, 0.5f, 0.5f);
constexpr float kHeroScale = 0.478f;
enum Tag { TOM = 1, CANDY = 2, OBSTACLE = 3, CLOUD = 4, GROUND = 5, FLAG = 6 };

void setMasks(PhysicsBody* body, int group, int category, int collision, int contactTest) {
    body->setGroup(group);
    body->setCategoryBitmask(category);
    body->setCollisionBitmask(collision);
    body->setContactTestBitmask(contactTest);
}

// The game's bodies.
PhysicsBody* heroBody() {
    PhysicsBody* b = PhysicsBody::createCircle(40, kBodyMaterial);
    b->setDynamic(true);
    b->setGravityEnable(false);
    setMasks(b, -1, 1, 1, 1);
    return b;
}
PhysicsBody* candyBody() {
    PhysicsBody* b = PhysicsBody::createCircle(20, kBodyMaterial);
    b->setDynamic(false);
    setMasks(b, -2, 1, 2, 1);
    return b;
}
const Vec2 kObstacle[] = {{-20, -28}, {-28, -20}, {-28, 20}, {-20, 28}, {20, 28}, {28, 20}, {28, -20}, {20, -28}};
PhysicsBody* obstacleBody() {
    PhysicsBody* b = PhysicsBody::createPolygon(kObstacle, 8, kBodyMaterial);
    b->setDynamic(false);
    setMasks(b, -3, 1, 1, 1);
    return b;
}
PhysicsBody* cloudBody() {
    const Vec2 points[] = {{-48, -277}, {-48, 296}, {48, 296}, {48, -277},
                           {39, -291},  {17, -296}, {-17, -296}, {-39, -291}};
    PhysicsBody* b = PhysicsBody::createPolygon(points, 8, kBodyMaterial);
    b->setDynamic(false);
    setMasks(b, -4, 1, 1, 1);
    return b;
}
PhysicsBody* groundBody() {
    // Clockwise in y-up space, as the slides give their ground.
    const Vec2 points[] = {{-60, -30}, {-40, 30}, {40, 30}, {60, -30}};
    PhysicsBody* b = PhysicsBody::createPolygon(points, 4, kBodyMaterial);
    b->setDynamic(false);
    setMasks(b, -5, 1, 1, 1);
    return b;
}
PhysicsBody* flagBody() {
    PhysicsBody* b = PhysicsBody::createBox(Size(20, 120), PhysicsMaterial());
    b->setDynamic(false);
    setMasks(b, -6, 1, 2, 1);
    return b;
}

class PhysicsTest : public EngineTest {
protected:
    /// Tags of the two nodes of each report, smaller first.
    std::vector<std::pair<int, int>> reports;
    bool accept = true;
    std::function<void(PhysicsContact&)> onReport;

    void TearDown() override {
        EngineTest::TearDown();
        EXPECT_EQ(Ref::liveCount(), liveAtStart()) << "objects leaked";
    }

    Scene* physicsScene(Vec2 gravity = Vec2()) {
        Scene* scene = runScene(true);
        scene->getPhysicsWorld()->setGravity(gravity);
        ContactListener* listener = ContactListener::create();
        listener->onContactBegin = [this](PhysicsContact& contact) {
            const int a = contact.getShapeA()->getBody()->getNode()->getTag();
            const int b = contact.getShapeB()->getBody()->getNode()->getTag();
            reports.emplace_back(std::min(a, b), std::max(a, b));
            if (onReport) onReport(contact);
            return accept;
        };
        EventDispatcher::instance().addEventListenerWithSceneGraphPriority(listener, scene);
        return scene;
    }

    /// A node centred on `position` (anchor in the middle) that carries `body`.
    static Node* add(Node* parent, int tag, PhysicsBody* body, Vec2 position, Size content = Size(80, 80),
                     float scale = 1.0f) {
        Node* node = Node::create();
        node->setTag(tag);
        node->setContentSize(content);
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setPosition(position);
        node->setScale(scale);
        node->setPhysicsBody(body);
        parent->addChild(node);
        return node;
    }
    static Node* addHero(Node* parent, Vec2 position, float scale = kHeroScale) {
        return add(parent, TOM, heroBody(), position, Size(80, 80), scale);
    }
};

// --- the hero against each kind ------------------------------------------------------------

struct Meeting {
    const char* name;
    int tag;
    PhysicsBody* (*make)();
    bool pushesBack;
    bool listenerAccepts;
};

const Meeting kMeetings[] = {
    {"candy", CANDY, candyBody, false, true},
    {"flag", FLAG, flagBody, false, true},
    {"obstacle", OBSTACLE, obstacleBody, true, true},
    {"cloud", CLOUD, cloudBody, true, true},
    {"ground", GROUND, groundBody, true, true},
    {"obstacle refused by the listener", OBSTACLE, obstacleBody, false, false},
};

TEST_F(PhysicsTest, HeroAgainstEachKind) {
    for (const Meeting& m : kMeetings) {
        SCOPED_TRACE(m.name);
        reports.clear();
        accept = m.listenerAccepts;
        Scene* scene = physicsScene();
        Node* hero = addHero(scene, Vec2(100, 300));
        add(scene, m.tag, m.make(), Vec2(220, 300));
        hero->getPhysicsBody()->setVelocity(Vec2(300, 0));

        frames(60);  // 300 points: well past the other body unless it pushes back

        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], std::make_pair(static_cast<int>(TOM), m.tag));
        const Vec2 v = hero->getPhysicsBody()->getVelocity();
        if (m.pushesBack) {
            EXPECT_LT(v.x, -100.0f);  // bounced back, restitution 0.5
            EXPECT_LT(hero->getPositionX(), 220.0f);
        } else {
            EXPECT_FLOAT_EQ(v.x, 300.0f);
            EXPECT_FLOAT_EQ(v.y, 0.0f);
            EXPECT_NEAR(hero->getPositionX(), 400.0f, 0.01f);
        }
        SceneController::instance().reset();
    }
}

TEST_F(PhysicsTest, SameKindAndTwoKinematicBodiesNeverTouch) {
    Scene* scene = physicsScene();
    // Two heroes, and a dynamic body in the obstacles' group, overlapping their own kind.
    Node* a = addHero(scene, Vec2(100, 100));
    Node* b = addHero(scene, Vec2(110, 100));
    a->getPhysicsBody()->setVelocity(Vec2(50, 0));
    PhysicsBody* loose = obstacleBody();
    loose->setDynamic(true);
    Node* looseNode = add(scene, OBSTACLE, loose, Vec2(300, 100));
    add(scene, OBSTACLE, obstacleBody(), Vec2(310, 100));
    // Kinematic bodies of different kinds overlapping, one moving.
    add(scene, OBSTACLE, obstacleBody(), Vec2(200, 500));
    add(scene, CLOUD, cloudBody(), Vec2(200, 500));
    Node* candy = add(scene, CANDY, candyBody(), Vec2(150, 500));
    candy->runAction(MoveBy::create(1.0f, Vec2(100, 0)));

    frames(60);

    EXPECT_TRUE(reports.empty());
    EXPECT_FLOAT_EQ(a->getPhysicsBody()->getVelocity().x, 50.0f);
    EXPECT_NEAR(a->getPositionX(), 150.0f, 0.01f);
    EXPECT_EQ(b->getPosition(), Vec2(110, 100));
    EXPECT_EQ(looseNode->getPosition(), Vec2(300, 100));
}

// --- mass, impulses, gravity ---------------------------------------------------------------

TEST_F(PhysicsTest, MassFollowsScaleAndImpulseAddsImpulseOverMass) {
    Scene* scene = physicsScene();
    Node* hero = addHero(scene, Vec2(100, 300));
    PhysicsBody* body = hero->getPhysicsBody();
    const float small = body->getMass();
    EXPECT_NEAR(small, 114.85f, 0.01f);  // 0.1 x pi x 19.12^2

    body->applyImpulse(Vec2(0, 31100));
    EXPECT_NEAR(body->getVelocity().y, 270.8f, 0.05f);
    frames(1);
    EXPECT_NEAR(body->getVelocity().y, 270.8f, 0.05f);  // gravity is off

    // Grown to scale 1: the velocity stays, the mass is (1/0.478)^2 times larger,
    // and the next impulse adds that much less.
    hero->setScale(1.0f);
    frames(1);
    EXPECT_NEAR(body->getVelocity().y, 270.8f, 0.05f);
    EXPECT_NEAR(body->getMass() / small, 4.3767f, 0.001f);
    EXPECT_NEAR(body->getMass(), 502.65f, 0.05f);
    body->setVelocity(Vec2());
    body->applyImpulse(Vec2(0, 163040));
    EXPECT_NEAR(body->getVelocity().y, 163040.0f / 502.65f, 0.05f);

    // Scaled and pushed in the same frame, before the step: the mass of the new scale counts.
    hero->setScale(kHeroScale);
    body->setVelocity(Vec2());
    body->applyImpulse(Vec2(0, 31100));
    EXPECT_NEAR(body->getVelocity().y, 270.8f, 0.05f);
}

TEST_F(PhysicsTest, GravitySwitch) {
    Scene* scene = physicsScene(Vec2(0, -790));
    Node* hero = addHero(scene, Vec2(100, 400));
    PhysicsBody* body = hero->getPhysicsBody();

    frames(180);  // three seconds with gravity off
    EXPECT_EQ(hero->getPosition(), Vec2(100, 400));
    EXPECT_EQ(body->getVelocity(), Vec2());

    body->setGravityEnable(true);
    frames(60);
    EXPECT_NEAR(body->getVelocity().y, -790.0f, 0.01f);
    // Semi-implicit Euler per 1/60 s: y = y0 - g h^2 n (n + 1) / 2.
    EXPECT_NEAR(hero->getPositionY(), 400.0f - 790.0f * kFrame * kFrame * 60 * 61 / 2, 0.01f);
}

TEST_F(PhysicsTest, JumpAndFallMatchTheDocumentedModelToTheBit) {
    // The model a game-side prediction can run, in float: a jump adds J / m
    // (as J x (1 / m)); per sub-step of h seconds v += (h x (1 / m)) x ((1 x m) x g),
    // then y += h x v, with m = 0.1 x pi x r x r and r = 40 x scale. At some
    // scales (0.507) the plain v += h x g drifts from this by an ulp.
    const std::pair<float, float> jumps[] = {{0.478f, 31100.0f}, {0.507f, 38430.0f}, {0.826f, 119060.0f}};
    for (const auto& [scale, impulse] : jumps) {
        SCOPED_TRACE(scale);
        Scene* scene = physicsScene(Vec2(0, -790));
        Node* hero = addHero(scene, Vec2(96, 341), scale);
        PhysicsBody* body = hero->getPhysicsBody();
        body->setGravityEnable(true);
        body->applyImpulse(Vec2(0, impulse));

        const float r = 40.0f * scale;
        const float m = 0.1f * kPi * r * r;
        ASSERT_EQ(body->getMass(), m);
        const float invMass = 1.0f / m;
        float v = 0.0f + invMass * impulse;
        float y = body->getPosition().y;
        ASSERT_EQ(body->getVelocity().y, v);
        for (int frame = 0; frame < 90; ++frame) {
            const float h = kFrame;
            v += (h * invMass) * ((1.0f * m) * -790.0f);
            y += h * v;
            frames(1);
            ASSERT_EQ(body->getVelocity().y, v) << "frame " << frame;
            ASSERT_EQ(body->getPosition().y, y) << "frame " << frame;
        }
        SceneController::instance().reset();
    }
}

TEST_F(PhysicsTest, SubStepsFollowTheFrameTime) {
    Scene* scene = physicsScene();
    const PhysicsStats& stats = scene->getPhysicsWorld()->getStats();
    const std::pair<float, std::uint64_t> cases[] = {
        {kFrame, 1}, {1.0f / 30, 2}, {0.02f, 2}, {1.0f / 120, 1}, {1.0f, 8}, {0.0f, 0}, {-1.0f, 0}};
    for (const auto& [dt, subSteps] : cases) {
        const std::uint64_t before = stats.steps;
        scene->getPhysicsWorld()->step(dt);
        EXPECT_EQ(stats.steps - before, subSteps) << "dt " << dt;
    }
}

// --- enabling, removing, reports -----------------------------------------------------------

TEST_F(PhysicsTest, DisabledBodyNeitherMovesNorTouches) {
    Scene* scene = physicsScene(Vec2(0, -790));
    Node* hero = addHero(scene, Vec2(100, 300));
    PhysicsBody* body = hero->getPhysicsBody();
    body->setGravityEnable(true);
    body->setEnabled(false);
    Node* obstacle = add(scene, OBSTACLE, obstacleBody(), Vec2(40, 300));
    obstacle->runAction(MoveBy::create(0.5f, Vec2(120, 0)));  // right through the hero

    frames(30);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(hero->getPosition(), Vec2(100, 300));
    EXPECT_TRUE(body->isInWorld());

    // An animation may move it while disabled; enabled again, it starts from there.
    hero->setPosition(300, 300);
    frames(1);
    body->setEnabled(true);
    frames(30);
    EXPECT_LT(hero->getPositionY(), 290.0f);
    EXPECT_NEAR(hero->getPositionX(), 300.0f, 0.01f);
    EXPECT_TRUE(reports.empty());
}

TEST_F(PhysicsTest, RemovedInsideAReportReportsNothingMore) {
    // The hero starts overlapping two candies: both contacts begin in the same step.
    enum Removal { BODY_FROM_WORLD, CANDY_NODE, HERO_BODY, CANDY_MOVED_TO_ANOTHER_PARENT };
    for (Removal removal : {BODY_FROM_WORLD, CANDY_NODE, HERO_BODY, CANDY_MOVED_TO_ANOTHER_PARENT}) {
        SCOPED_TRACE(removal);
        reports.clear();
        Scene* scene = physicsScene();
        Node* hero = addHero(scene, Vec2(100, 300));
        add(scene, CANDY, candyBody(), Vec2(110, 300));
        add(scene, CANDY, candyBody(), Vec2(90, 300));
        Node* holder = Node::create();
        scene->addChild(holder);
        PhysicsWorld* world = scene->getPhysicsWorld();
        ReleasePool::instance().drain();  // so that a node removed in the report is destroyed there
        onReport = [&](PhysicsContact& contact) {
            PhysicsBody* candy = contact.getShapeA()->getBody();
            if (candy->getNode()->getTag() != CANDY) candy = contact.getShapeB()->getBody();
            Node* node = candy->getNode();
            switch (removal) {
            case BODY_FROM_WORLD:
                candy->removeFromWorld();
                EXPECT_FALSE(candy->isInWorld());
                EXPECT_EQ(candy->getWorld(), nullptr);
                break;
            case CANDY_NODE:
                node->removeFromParent();  // node and body are released here
                break;
            case HERO_BODY:
                hero->getPhysicsBody()->removeFromWorld();
                break;
            case CANDY_MOVED_TO_ANOTHER_PARENT:
                if (node->getParent() != holder) {
                    RefPtr<Node> keep(node);
                    node->removeFromParentAndCleanup(false);
                    holder->addChild(node);  // back in the world once the step is over
                }
                break;
            }
        };

        frames(30);
        onReport = nullptr;

        if (removal == HERO_BODY) {
            // The second candy began touching in the same step, after the hero had gone.
            EXPECT_EQ(reports.size(), 1u);
            EXPECT_EQ(world->getBodies().size(), 2u);
            EXPECT_FALSE(hero->getPhysicsBody()->isInWorld());
        } else if (removal == CANDY_MOVED_TO_ANOTHER_PARENT) {
            // Each candy re-entered the world and began touching the hero anew, once.
            EXPECT_EQ(reports.size(), 4u);
            EXPECT_EQ(world->getBodies().size(), 3u);
        } else {
            EXPECT_EQ(reports.size(), 2u);  // one per candy, while they go on overlapping
            EXPECT_EQ(world->getBodies().size(), 1u);
        }
        EXPECT_EQ(world->getStats().contactsReported, reports.size());
        SceneController::instance().reset();
    }
}

TEST_F(PhysicsTest, KinematicBodyMovedByAnAnimationPushesARestingBody) {
    Scene* scene = physicsScene();
    Node* hero = addHero(scene, Vec2(200, 300));
    Node* obstacle = add(scene, OBSTACLE, obstacleBody(), Vec2(100, 300));
    obstacle->runAction(MoveBy::create(1.0f, Vec2(150, 0)));

    frames(45);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(static_cast<int>(TOM), static_cast<int>(OBSTACLE)));
    EXPECT_GT(hero->getPhysicsBody()->getVelocity().x, 100.0f);
    // The obstacle's body stands exactly where its node is.
    EXPECT_EQ(obstacle->getPhysicsBody()->getPosition(), obstacle->convertToWorldSpace(Vec2(40, 40)));
    frames(30);
    EXPECT_EQ(obstacle->getPhysicsBody()->getPosition(), Vec2(250, 300));
    EXPECT_GT(hero->getPositionX(), 250.0f + 28.0f + 19.0f);
}

// --- shapes and poses ----------------------------------------------------------------------

TEST_F(PhysicsTest, BodyTakesTheNodesScaleAndRotation) {
    Scene* scene = physicsScene();
    PhysicsBody* box = PhysicsBody::createBox(Size(100, 40), kBodyMaterial);
    box->setDynamic(false);
    Node* node = add(scene, GROUND, box, Vec2(200, 200), Size(100, 40), 0.5f);
    Node* circleNode = add(scene, CANDY, candyBody(), Vec2(50, 60), Size(40, 40), 0.5f);

    Rect bounds = box->getWorldBounds();
    EXPECT_NEAR(bounds.size.width, 50.0f, 1e-3f);
    EXPECT_NEAR(bounds.size.height, 20.0f, 1e-3f);
    EXPECT_NEAR(bounds.midX(), 200.0f, 1e-3f);
    EXPECT_NEAR(bounds.midY(), 200.0f, 1e-3f);
    const Rect circle = circleNode->getPhysicsBody()->getWorldBounds();
    EXPECT_NEAR(circle.size.width, 20.0f, 1e-3f);
    EXPECT_NEAR(circle.minX(), 40.0f, 1e-3f);

    node->setRotation(90);
    node->setScale(1.0f);
    frames(1);
    bounds = box->getWorldBounds();
    EXPECT_NEAR(bounds.size.width, 40.0f, 1e-3f);
    EXPECT_NEAR(bounds.size.height, 100.0f, 1e-3f);
    EXPECT_NEAR(box->getRotation(), 90.0f, 1e-4f);
    // Clockwise by 90: the lower-left corner comes to the upper left.
    const std::vector<Vec2> outline = box->getShapes()[0]->getWorldOutline();
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_NEAR(outline[0].x, 180.0f, 1e-3f);
    EXPECT_NEAR(outline[0].y, 250.0f, 1e-3f);
    EXPECT_EQ(circleNode->getPhysicsBody()->getShapes()[0]->getWorldOutline().size(), 24u);

    // Scaled to nothing and back: the shape goes and comes again.
    node->setScale(0.0f);
    frames(1);
    EXPECT_EQ(box->getWorldBounds().size, Size());
    node->setScale(1.0f);
    frames(1);
    EXPECT_NEAR(box->getWorldBounds().size.height, 100.0f, 1e-3f);
}

TEST_F(PhysicsTest, OriginIsTheContentCentreWhateverTheAnchor) {
    Scene* scene = physicsScene(Vec2(0, -790));
    Node* parent = Node::create();
    parent->setPosition(30, 50);
    parent->setRotation(30);
    scene->addChild(parent);
    PhysicsBody* body = heroBody();
    body->setGravityEnable(true);
    Node* hero = add(parent, TOM, body, Vec2(100, 200), Size(80, 80), kHeroScale);
    hero->setAnchorPoint(Vec2(0, 0));
    hero->setRotation(15);
    const Vec2 centre(40, 40);

    frames(1);
    EXPECT_LT(std::fabs(body->getPosition().distance(hero->convertToWorldSpace(centre))), 1e-3f);
    EXPECT_NEAR(body->getRotation(), 45.0f, 1e-3f);
    body->setAngularVelocity(90);  // clockwise
    frames(30);
    // The node took the body's pose: its content centre sits on the body.
    EXPECT_LT(body->getPosition().distance(hero->convertToWorldSpace(centre)), 1e-3f);
    EXPECT_NEAR(hero->getWorldRotation(), body->getRotation(), 1e-3f);
    EXPECT_NEAR(body->getRotation(), 45.0f + 45.0f, 0.01f);
    EXPECT_LT(body->getPosition().y, 200.0f);
}

TEST_F(PhysicsTest, InvalidPolygonsAreRefused) {
    const std::vector<Vec2> square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const std::vector<Vec2> counterClockwise = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<Vec2> nine = {{10, 0}, {8, 6}, {3, 9}, {-3, 9}, {-8, 6}, {-10, 0}, {-8, -6}, {-3, -9}, {3, -9}};
    const std::vector<Vec2> arrow = {{0, 0}, {5, 3}, {10, 0}, {5, 10}};
    const std::vector<Vec2> collinear = {{0, 0}, {5, 0}, {10, 0}, {10, 10}};
    const std::vector<Vec2> line = {{0, 0}, {5, 5}, {10, 10}};
    const std::vector<Vec2> repeated = {{0, 0}, {0, 10}, {0, 10}, {10, 0}};
    const std::vector<Vec2> star = {{0, 10}, {6, -8}, {-9, 3}, {9, 3}, {-6, -8}};
    const std::pair<const char*, const std::vector<Vec2>*> refused[] = {
        {"two points", nullptr}, {"nine points", &nine}, {"not convex", &arrow},  {"three in a line", &collinear},
        {"no area", &line},      {"repeated", &repeated}, {"star", &star}};

    setLogQuiet(true);
    for (const auto& [name, points] : refused) {
        SCOPED_TRACE(name);
        const Vec2* p = points ? points->data() : square.data();
        const int count = points ? static_cast<int>(points->size()) : 2;
        EXPECT_FALSE(PhysicsShapePolygon::validate(p, count).empty());
        const unsigned messages = logWarningCount();
        EXPECT_EQ(PhysicsBody::createPolygon(p, count, kBodyMaterial), nullptr);
        EXPECT_EQ(logWarningCount(), messages + 1);
    }
    setLogQuiet(false);
    EXPECT_EQ(PhysicsShapePolygon::validate(square.data(), 4), "");
    EXPECT_EQ(PhysicsShapePolygon::validate(counterClockwise.data(), 4), "");
    EXPECT_EQ(PhysicsShapePolygon::validate(kObstacle, 8), "");

    // Either winding makes the same solid polygon.
    Scene* scene = physicsScene();
    for (const std::vector<Vec2>* points : {&square, &counterClockwise}) {
        PhysicsBody* body = PhysicsBody::createPolygon(points->data(), 4, kBodyMaterial, Vec2(-5, -5));
        ASSERT_NE(body, nullptr);
        body->setDynamic(false);
        add(scene, GROUND, body, Vec2(points == &square ? 100 : 200, 100));
        EXPECT_NEAR(body->getShapes()[0]->getArea(), 100.0f, 1e-4f);
    }
    Node* left = addHero(scene, Vec2(100, 140));
    Node* right = addHero(scene, Vec2(200, 140));
    left->getPhysicsBody()->setVelocity(Vec2(0, -300));
    right->getPhysicsBody()->setVelocity(Vec2(0, -300));
    frames(30);
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_GT(left->getPhysicsBody()->getVelocity().y, 0.0f);
    EXPECT_NEAR(left->getPhysicsBody()->getVelocity().y, right->getPhysicsBody()->getVelocity().y, 1e-3f);
}

TEST_F(PhysicsTest, WorldGoesBeforeItsBodies) {
    RefPtr<Node> keep;
    {
        Scene* scene = physicsScene();
        keep = addHero(scene, Vec2(100, 100));
        // A body put straight into the world, whose node is not in the scene.
        Node* outside = Node::create();
        PhysicsBody* body = candyBody();
        outside->setPhysicsBody(body);
        keep->addChild(outside);
        keep->removeFromParent();
        scene->getPhysicsWorld()->addBody(body);
        EXPECT_TRUE(body->isInWorld());
        EXPECT_FALSE(keep->getPhysicsBody()->isInWorld());
        frames(2);
    }
    SceneController::instance().reset();  // the scene and its world go
    EXPECT_EQ(keep->getChildren()[0]->getPhysicsBody()->getWorld(), nullptr);
    keep.reset();
}

}  // namespace
