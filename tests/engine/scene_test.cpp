// Scene replacement through a fade: when the old scene leaves, when it is
// destroyed, and what shows in between.
#include "engine_test_support.h"

#include <string>
#include <vector>

using namespace engine;
using enginetest::EngineTest;

namespace {

std::vector<std::string> g_events;

/// A layer that records its exit and its destruction.
class Probe : public Layer {
public:
    static Probe* create(std::string name) {
        auto* p = new Probe(std::move(name));
        p->init();
        p->autorelease();
        return p;
    }
    void onEnter() override {
        Layer::onEnter();
        g_events.push_back("enter " + _name);
    }
    void onExit() override {
        g_events.push_back("exit " + _name);
        Layer::onExit();
    }
    ~Probe() override { g_events.push_back("destroyed " + _name); }

private:
    explicit Probe(std::string name) : _name(std::move(name)) {}
    std::string _name;
};

Scene* sceneWith(const std::string& name) {
    Scene* scene = Scene::create();
    scene->addChild(Probe::create(name));
    return scene;
}

class SceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_events.clear();
    }
};

TEST_F(SceneTest, FadeSwapsScenesAtItsDarkestPoint) {
    auto& controller = SceneController::instance();
    Scene* oldScene = sceneWith("old");
    controller.runWithScene(oldScene);
    frames(1);
    Scene* newScene = sceneWith("new");
    controller.replaceScene(TransitionFade::create(2.0f, newScene, Color3B{0, 0, 0}));
    EXPECT_EQ(controller.getShownScene(), oldScene);  // takes effect next frame

    frames(30);  // 0.5 s: the old scene is still on, a quarter of the way to black
    auto* fade = dynamic_cast<TransitionFade*>(controller.getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(controller.getShownScene(), oldScene);
    EXPECT_NEAR(fade->getOverlayOpacity(), 128, 6);
    EXPECT_EQ(g_events, (std::vector<std::string>{"enter old"}));

    frames(30);  // 1.0 s: black; the old scene has left and is gone, the new one is in
    EXPECT_EQ(fade->getOverlayOpacity(), 255);
    EXPECT_EQ(g_events, (std::vector<std::string>{"enter old", "exit old", "destroyed old", "enter new"}));
    EXPECT_EQ(controller.getShownScene(), newScene);

    frames(60);  // 2.0 s: the new scene runs on its own
    EXPECT_EQ(controller.getRunningScene(), newScene);
    frames(1);
    EXPECT_EQ(g_events.size(), 4u);
}

TEST_F(SceneTest, AFadeCutShortLeavesInOrderAndGivesTouchesBack) {
    auto& controller = SceneController::instance();
    // Cut in its first half: the old scene leaves before the plain one enters.
    controller.runWithScene(sceneWith("a"));
    controller.replaceScene(TransitionFade::create(1.0f, sceneWith("b"), Color3B{0, 0, 0}));
    frames(10);
    controller.replaceScene(sceneWith("c"));
    frames(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"enter a", "exit a", "destroyed a", "enter c", "destroyed b"}));
    EventDispatcher::instance().touchBegan(Vec2(10, 10));
    EXPECT_TRUE(EventDispatcher::instance().isTouchHeld());
    EventDispatcher::instance().touchEnded(Vec2(10, 10));

    // Cut in its second half: the scene that had come in leaves too.
    g_events.clear();
    controller.replaceScene(TransitionFade::create(1.0f, sceneWith("d"), Color3B{0, 0, 0}));
    frames(40);
    controller.replaceScene(sceneWith("e"));
    frames(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"exit c", "destroyed c", "enter d", "exit d", "enter e",
                                                 "destroyed d"}));
    controller.end();
    EXPECT_EQ(g_events.back(), "destroyed e");
}

TEST_F(SceneTest, AFadeToTheSceneThatRunsKeepsItsAnimations) {
    auto& controller = SceneController::instance();
    Scene* scene = sceneWith("a");
    controller.runWithScene(scene);
    Node* spinner = Node::create();
    scene->addChild(spinner);
    spinner->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
    controller.replaceScene(TransitionFade::create(1.0f, scene, Color3B{0, 0, 0}));
    frames(70);
    EXPECT_EQ(controller.getRunningScene(), scene);
    EXPECT_EQ(spinner->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(g_events, std::vector<std::string>{"enter a"});
}

TEST_F(SceneTest, EndingFromInsideAContactReportWaitsForTheFrameToFinish) {
    auto& controller = SceneController::instance();
    Scene* scene = Scene::createWithPhysics();
    controller.runWithScene(scene);
    scene->addChild(Probe::create("a"));
    Node* ball = Node::create();
    ball->setPhysicsBody(PhysicsBody::createCircle(10, PhysicsMaterial(1, 0, 0)));
    ball->setPosition(100, 100);
    Node* wall = Node::create();
    PhysicsBody* wallBody = PhysicsBody::createBox(Size(50, 50), PhysicsMaterial(1, 0, 0));
    wallBody->setDynamic(false);
    wall->setPhysicsBody(wallBody);
    wall->setPosition(105, 100);
    scene->addChild(ball);
    scene->addChild(wall);
    ContactListener* listener = ContactListener::create();
    int reports = 0;
    listener->onContactBegin = [&](PhysicsContact&) {
        ++reports;
        SceneController::instance().end();
        return true;
    };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(listener, scene);
    frames(1);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(controller.isEnded());
    EXPECT_EQ(controller.getRunningScene(), nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"enter a", "exit a", "destroyed a"}));
}

TEST_F(SceneTest, TouchesAreOffDuringTheFade) {
    auto& controller = SceneController::instance();
    controller.runWithScene(sceneWith("old"));
    controller.replaceScene(TransitionFade::create(1.0f, sceneWith("new"), Color3B{0, 0, 0}));
    frames(1);
    EventDispatcher::instance().touchBegan(Vec2(10, 10));
    EXPECT_FALSE(EventDispatcher::instance().isTouchHeld());
    frames(60);
    EventDispatcher::instance().touchBegan(Vec2(10, 10));
    EXPECT_TRUE(EventDispatcher::instance().isTouchHeld());
    EventDispatcher::instance().touchEnded(Vec2(10, 10));
}

TEST_F(SceneTest, PlainReplacementHappensAtTheNextFrame) {
    auto& controller = SceneController::instance();
    controller.runWithScene(sceneWith("a"));
    controller.replaceScene(sceneWith("b"));
    frames(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"enter a", "exit a", "enter b", "destroyed a"}));
}

TEST_F(SceneTest, EndingReleasesEverything) {
    const long before = Ref::liveCount();
    SceneController::instance().runWithScene(sceneWith("a"));
    frames(2);
    SceneController::instance().end();
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(SceneTest, FillAndCropShowsTheMiddleOfTheDesignArea) {
    auto& controller = SceneController::instance();
    controller.setDesignResolutionSize(384, 682, ResolutionPolicy::FILL_AND_CROP);
    struct Case {
        Size frame;
        Size visible;
        Vec2 origin;
    } cases[] = {
        {{384, 682}, {384, 682}, {0, 0}},
        {{768, 1364}, {384, 682}, {0, 0}},
        {{720, 1560}, {682.0f * 720 / 1560, 682}, {(384 - 682.0f * 720 / 1560) / 2, 0}},  // tall: sides cut
        {{1280, 720}, {384, 216}, {0, 233}},                                              // wide: top and bottom cut
    };
    for (const Case& c : cases) {
        controller.setView(std::make_unique<HeadlessView>(c.frame));
        EXPECT_NEAR(controller.getVisibleSize().width, c.visible.width, 0.01f);
        EXPECT_NEAR(controller.getVisibleSize().height, c.visible.height, 0.01f);
        EXPECT_NEAR(controller.getVisibleOrigin().x, c.origin.x, 0.01f);
        EXPECT_NEAR(controller.getVisibleOrigin().y, c.origin.y, 0.01f);
        // The view's corners map onto the visible rectangle.
        const Viewport v = controller.getViewport();
        const Vec2 bottomLeft = v.pixelToDesign(Vec2(0, c.frame.height));
        EXPECT_NEAR(bottomLeft.x, c.origin.x, 0.01f);
        EXPECT_NEAR(bottomLeft.y, c.origin.y, 0.01f);
    }
}

TEST_F(SceneTest, TallFramesKeepTheWholeWidthAndReachUpAndDown) {
    // Narrower than 9:16 keeps all 384 points across and shows more above and
    // below, up to 128 points each way; 9:16 itself and anything wider fill and
    // crop exactly as before. Frames are the device pixels of real screens.
    auto& controller = SceneController::instance();
    controller.setDesignResolutionSize(384, 682, ResolutionPolicy::FILL_AND_CROP_KEEP_WIDTH);
    controller.setTallFrames(9.0f / 16.0f, 128);
    struct Case {
        const char* screen;
        Size frame;
        Size visible;
        Vec2 origin;
    } cases[] = {
        {"360x800 at 3x", {1080, 2400}, {384, 2400 / 2.8125f}, {0, (682 - 2400 / 2.8125f) / 2}},
        {"390x844 at 3x", {1170, 2532}, {384, 2532 * 384 / 1170.0f}, {0, (682 - 2532 * 384 / 1170.0f) / 2}},
        {"412x915 at 2.625x", {1082, 2402}, {384, 2402 * 384 / 1082.0f}, {0, (682 - 2402 * 384 / 1082.0f) / 2}},
        {"21:9", {1080, 2520}, {384, 896}, {0, -107}},
        {"1:4, past the reach: the reach holds, the sides are cut",
         {400, 1600},
         {400 * 938 / 1600.0f, 938},
         {(384 - 400 * 938 / 1600.0f) / 2, -128}},
        {"9:16 exactly fills and crops", {720, 1280}, {682 * 720 / 1280.0f, 682}, {(384 - 682 * 720 / 1280.0f) / 2, 0}},
        {"the design's own size", {384, 682}, {384, 682}, {0, 0}},
        {"tablet 768x1024 at 2x", {1536, 2048}, {384, 512}, {0, 85}},
        {"desktop 1280x720", {1280, 720}, {384, 216}, {0, 233}},
    };
    for (const Case& c : cases) {
        controller.setView(std::make_unique<HeadlessView>(c.frame));
        const Viewport v = controller.getViewport();
        EXPECT_NEAR(v.visibleSize.width, c.visible.width, 0.01f) << c.screen;
        EXPECT_NEAR(v.visibleSize.height, c.visible.height, 0.01f) << c.screen;
        EXPECT_NEAR(v.visibleOrigin.x, c.origin.x, 0.01f) << c.screen;
        EXPECT_NEAR(v.visibleOrigin.y, c.origin.y, 0.01f) << c.screen;
        // One factor both ways, and the frame's corners land on the visible rectangle.
        EXPECT_NEAR(v.scale * v.visibleSize.width, c.frame.width, 0.05f) << c.screen;
        EXPECT_NEAR(v.scale * v.visibleSize.height, c.frame.height, 0.05f) << c.screen;
        const Vec2 topRight = v.pixelToDesign(Vec2(c.frame.width, 0));
        EXPECT_NEAR(topRight.x, c.origin.x + c.visible.width, 0.01f) << c.screen;
        EXPECT_NEAR(topRight.y, c.origin.y + c.visible.height, 0.01f) << c.screen;
    }
    // Without a tall shape of its own the design's shape is the edge: a hair
    // narrower than 384:682 already keeps the width.
    controller.setTallFrames(0, 128);
    controller.setView(std::make_unique<HeadlessView>(Size(720, 1280)));
    EXPECT_FLOAT_EQ(controller.getVisibleSize().width, 384);
    EXPECT_NEAR(controller.getVisibleSize().height, 1280 / 1.875f, 0.01f);
}

TEST_F(SceneTest, ABuiltSceneKeepsItsShapeWhenTheFrameChangesAndTheNextTakesTheNewOne) {
    // Phones turned both ways (a page's canvas is a portrait column on its
    // side), a 2x phone's page opened on a 3x one, a desktop window resized.
    auto& controller = SceneController::instance();
    controller.setDesignResolutionSize(384, 682, ResolutionPolicy::FILL_AND_CROP_KEEP_WIDTH);
    controller.setTallFrames(9.0f / 16.0f, 128);
    controller.setColumnShape(9.0f / 16.0f);
    struct Case {
        const char* change;
        Size from, to;
    } cases[] = {
        {"390x844 at 3x turned on its side", {1170, 2532}, {658, 1170}},
        {"... and upright again", {658, 1170}, {1170, 2532}},
        {"360x640 at 2x to 390x844 at 3x", {720, 1280}, {1170, 2532}},
        {"desktop 1280x720 to 720x1280", {1280, 720}, {720, 1280}},
        {"desktop 720x1280 to 1280x720", {720, 1280}, {1280, 720}},
        {"the browser's bars hidden", {1080, 2100}, {1080, 2400}},
    };
    for (const Case& c : cases) {
        auto* view = new HeadlessView(c.from);
        controller.setView(std::unique_ptr<View>(view));
        Scene* scene = Scene::create();
        controller.runWithScene(scene);
        const Rect built(controller.getVisibleOrigin(), controller.getVisibleSize());
        ASSERT_TRUE(scene->getBuiltForArea());
        EXPECT_EQ(*scene->getBuiltForArea(), built) << c.change;

        view->setFrameSize(c.to);
        const Viewport v = controller.getViewport();
        // The scene still shows what it was built for...
        EXPECT_NEAR(v.visibleOrigin.x, built.origin.x, 0.01f) << c.change;
        EXPECT_NEAR(v.visibleOrigin.y, built.origin.y, 0.01f) << c.change;
        EXPECT_NEAR(v.visibleSize.width, built.size.width, 0.01f) << c.change;
        EXPECT_NEAR(v.visibleSize.height, built.size.height, 0.01f) << c.change;
        // ...whole, inside the new frame, as large as fits, centred.
        for (const Vec2 corner : {built.origin, Vec2(built.maxX(), built.maxY())}) {
            const Vec2 px = v.designToPixel(corner);
            EXPECT_GE(px.x, -0.5f) << c.change;
            EXPECT_LE(px.x, c.to.width + 0.5f) << c.change;
            EXPECT_GE(px.y, -0.5f) << c.change;
            EXPECT_LE(px.y, c.to.height + 0.5f) << c.change;
        }
        EXPECT_TRUE(v.area.size.width == c.to.width || v.area.size.height == c.to.height) << c.change;
        EXPECT_NEAR(v.area.midX(), c.to.width / 2, 0.5f) << c.change;
        EXPECT_NEAR(v.area.midY(), c.to.height / 2, 0.5f) << c.change;
        // Touches land where the scene is drawn.
        const Vec2 middle = v.pixelToDesign(Vec2(v.area.midX(), v.area.midY()));
        EXPECT_NEAR(middle.x, built.midX(), 0.5f) << c.change;
        EXPECT_NEAR(middle.y, built.midY(), 0.5f) << c.change;

        // The next scene is built for the new frame and fills it as a fresh start would.
        Scene* next = Scene::create();
        controller.replaceScene(next);
        frames(1);
        ASSERT_EQ(controller.getShownScene(), next);
        const Viewport fresh = controller.getViewport();
        const Viewport fit = controller.getFrameViewport();
        EXPECT_EQ(fresh.area, fit.area) << c.change;
        EXPECT_EQ(fresh.visibleSize, fit.visibleSize) << c.change;
        controller.end();
    }
}

TEST_F(SceneTest, WideFramesShowTheGameInACentredColumn) {
    auto& controller = SceneController::instance();
    controller.setDesignResolutionSize(384, 682, ResolutionPolicy::FILL_AND_CROP_KEEP_WIDTH);
    controller.setTallFrames(9.0f / 16.0f, 128);
    controller.setColumnShape(9.0f / 16.0f);
    struct Case {
        Size frame;
        Rect area;
    } cases[] = {
        {{1280, 720}, {438, 0, 405, 720}},
        {{2532, 1170}, {937, 0, 658, 1170}},
        {{1536, 2048}, {192, 0, 1152, 2048}},  // a tablet: 4:3 is wider than 9:16 too
        {{720, 1280}, {0, 0, 720, 1280}},      // 9:16 itself fills
        {{658, 1170}, {0, 0, 658, 1170}},      // a page's column canvas, a rounded pixel narrower
        {{659, 1170}, {0, 0, 659, 1170}},      // ... or a rounded pixel wider
    };
    for (const Case& c : cases) {
        controller.setView(std::make_unique<HeadlessView>(c.frame));
        const Viewport v = controller.getViewport();
        EXPECT_EQ(v.area, c.area) << c.frame.width << "x" << c.frame.height;
        EXPECT_NEAR(v.visibleSize.height * v.scale, c.area.size.height, 0.05f);
        EXPECT_NEAR(v.visibleSize.width * v.scale, c.area.size.width, 0.05f);
        // The area's corners are the visible rectangle's.
        const Vec2 bottomLeft = v.pixelToDesign(Vec2(c.area.minX(), c.area.maxY()));
        EXPECT_NEAR(bottomLeft.x, v.visibleOrigin.x, 0.01f);
        EXPECT_NEAR(bottomLeft.y, v.visibleOrigin.y, 0.01f);
        EXPECT_EQ(v.hasSurround(), c.area.size.width < c.frame.width);
    }
}

}  // namespace
