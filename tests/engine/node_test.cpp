// Scene-graph nodes: transforms, drawing order, opacity, ownership.
#include "engine_test_support.h"

#include <vector>

using namespace engine;
using enginetest::EngineTest;

namespace {

void expectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

/// Records the order in which nodes are drawn.
class RecordingRenderer : public Renderer {
public:
    std::vector<std::uint8_t> opacities;
    std::vector<Size> sizes;
    void drawColorRect(const Affine&, Size size, Color4B color) override {
        sizes.push_back(size);
        opacities.push_back(color.a);
    }
    void drawSpriteFrame(const Affine&, const SpriteFrame&, Color4B, const Rect&) override {}
    void drawLabel(const Affine&, const Label&, std::uint8_t) override {}
};

using NodeTest = EngineTest;

TEST_F(NodeTest, NestedAnchorScaleAndRotation) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    parent->setContentSize(Size(100, 50));
    parent->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->setPosition(200, 300);
    parent->setScale(2.0f);
    parent->setRotation(90);  // clockwise
    scene->addChild(parent);

    Node* child = Node::create();
    child->setContentSize(Size(10, 10));
    child->setAnchorPoint(Vec2(0, 0));
    child->setPosition(50, 25);  // the parent's centre
    parent->addChild(child);

    // The parent's centre sits on its position; the child's lower-left is there too.
    expectNear(child->convertToWorldSpace(Vec2(0, 0)), Vec2(200, 300));
    // The child's local +x is scaled by 2 and turned clockwise: +x becomes -y on screen.
    expectNear(child->convertToWorldSpace(Vec2(10, 0)), Vec2(200, 280));
    expectNear(child->convertToWorldSpace(Vec2(0, 10)), Vec2(220, 300));
    expectNear(child->convertToNodeSpace(Vec2(220, 280)), Vec2(10, 10));
    // The parent's own lower-left corner.
    expectNear(parent->convertToWorldSpace(Vec2(0, 0)), Vec2(150, 400));
    EXPECT_FLOAT_EQ(child->getWorldRotation(), 90.0f);
    EXPECT_FLOAT_EQ(child->getWorldScale().x, 2.0f);

    // Bounding box in the parent's space follows rotation.
    const Rect box = parent->getBoundingBox();
    EXPECT_NEAR(box.size.width, 100.0f, 1e-3f);
    EXPECT_NEAR(box.size.height, 200.0f, 1e-3f);
}

TEST_F(NodeTest, DrawingOrderIsZOrderThenInsertion) {
    RecordingRenderer renderer;
    Node* root = Node::create();
    RefPtr<Node> hold(root);
    // Each layer's width says which one it is.
    const int order[][2] = {{1, 0}, {2, -1}, {3, 0}, {4, 2}, {5, -1}};
    for (const auto& [id, z] : order) root->addChild(ColorLayer::create(Color4B(), float(id), 1), z);
    root->getChildren()[0]->setLocalZOrder(3);  // id 1 moves to the front
    root->visit(renderer, Affine::identity(), 255, false);
    std::vector<float> drawn;
    for (Size s : renderer.sizes) drawn.push_back(s.width);
    EXPECT_EQ(drawn, (std::vector<float>{2, 5, 3, 4, 1}));
}

TEST_F(NodeTest, CascadingOpacityMultipliesIntoChildren) {
    RecordingRenderer renderer;
    ColorLayer* backdrop = ColorLayer::create(Color4B(0, 0, 0, 138));
    RefPtr<Node> hold(backdrop);
    ColorLayer* panel = ColorLayer::create(Color4B(255, 255, 255, 255), 10, 10);
    ColorLayer* icon = ColorLayer::create(Color4B(255, 0, 0, 128), 5, 5);
    backdrop->addChild(panel);
    panel->addChild(icon);
    panel->setCascadeOpacityEnabled(true);

    // Backdrop does not cascade: the panel shows at full opacity, the icon at its own.
    EXPECT_EQ(panel->getDisplayedOpacity(), 255);
    EXPECT_EQ(icon->getDisplayedOpacity(), 128);
    backdrop->setCascadeOpacityEnabled(true);
    EXPECT_EQ(panel->getDisplayedOpacity(), 138);
    EXPECT_EQ(icon->getDisplayedOpacity(), 69);  // 128 x 138 / 255
    backdrop->setOpacity(0);
    EXPECT_EQ(icon->getDisplayedOpacity(), 0);

    backdrop->setOpacity(138);
    backdrop->visit(renderer, Affine::identity(), 255, false);
    EXPECT_EQ(renderer.opacities, (std::vector<std::uint8_t>{138, 138, 69}));
}

TEST_F(NodeTest, ParentsAndCountedListsOwnTheirObjects) {
    const long before = Ref::liveCount();
    {
        CountedList<Node> list;
        Node* a = Node::create();
        Node* b = Node::create();
        list.pushBack(a);
        list.pushBack(b);
        ReleasePool::instance().drain();  // the frame ends: only the list holds them
        EXPECT_EQ(a->getReferenceCount(), 1u);
        Node* parent = Node::create();
        parent->addChild(a);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        list.erase(a);  // the parent still holds it
        EXPECT_EQ(a->getReferenceCount(), 1u);
        EXPECT_EQ(list.size(), 1u);
        EXPECT_EQ(list.front(), b);
        ReleasePool::instance().drain();  // the parent goes, and the child with it
        EXPECT_EQ(Ref::liveCount(), before + 1);
    }
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(NodeTest, ABodyMovesFromOneNodeToAnotherWhole) {
    Node* a = Node::create();
    Node* b = Node::create();
    RefPtr<Node> holdA(a), holdB(b);
    a->setPhysicsBody(PhysicsBody::createCircle(10, PhysicsMaterial(1, 0, 0)));
    ReleasePool::instance().drain();  // the first node holds the only reference
    PhysicsBody* body = a->getPhysicsBody();
    b->setPhysicsBody(body);
    EXPECT_EQ(a->getPhysicsBody(), nullptr);
    EXPECT_EQ(b->getPhysicsBody(), body);
    EXPECT_EQ(body->getNode(), b);
    EXPECT_EQ(body->getReferenceCount(), 1u);
}

/// Leaves its parent by itself as soon as it leaves the screen.
class Runaway : public Node {
public:
    static Runaway* create() {
        auto* r = new Runaway();
        r->init();
        r->autorelease();
        return r;
    }
    void onExit() override {
        Node::onExit();
        removeFromParent();
    }
};

TEST_F(NodeTest, AChildThatLeavesOnItsOwnDuringRemovalIsReleasedOnce) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    scene->addChild(parent);
    const long before = Ref::liveCount();
    parent->addChild(Runaway::create());
    parent->addChild(Runaway::create());
    ReleasePool::instance().drain();
    parent->removeChild(parent->getChildren()[0]);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningScene) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    EXPECT_FALSE(child->isRunning());
    scene->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    RefPtr<Node> hold(parent);
    parent->removeFromParent();
    EXPECT_FALSE(child->isRunning());
}

/// Counts its per-frame calls.
class Ticker : public Node {
public:
    static Ticker* create() {
        auto* t = new Ticker();
        t->init();
        t->autorelease();
        return t;
    }
    int ticks = 0;
    float seconds = 0;
    void update(float dt) override {
        ++ticks;
        seconds += dt;
    }
};

TEST_F(NodeTest, PerFrameCallbackRunsOnlyInTheRunningScene) {
    Scene* scene = runScene();
    Ticker* ticker = Ticker::create();
    RefPtr<Ticker> hold(ticker);
    ticker->scheduleUpdate();
    frames(3);
    EXPECT_EQ(ticker->ticks, 0);
    scene->addChild(ticker);
    frames(3, 0.25f);
    EXPECT_EQ(ticker->ticks, 3);
    EXPECT_FLOAT_EQ(ticker->seconds, 0.75f);
    ticker->removeFromParent();  // with clean-up: the callback stops for good
    scene->addChild(ticker);
    frames(3);
    EXPECT_EQ(ticker->ticks, 3);
}

}  // namespace
