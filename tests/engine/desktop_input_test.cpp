// Window input: window size, window -> design mapping (cropped, high-DPI),
// mouse / finger / key events as the engine's single touch, queued for the
// next frame, the tap keys and touches beside the game choosing a point no
// widget covers, and the wait for the first press after the background.
#include <vector>

#include "desktop_support.h"
#include "engine/window_input.h"
#include "input.h"
#include "return_gate.h"

using namespace engine;
using namespace desktoptest;

namespace {

TEST(DesktopWindowSize, TheDesignsShapeWithinTheUsableArea) {
    struct Case {
        Size usable, design, expected;
    };
    const Case cases[] = {
        {{1920, 1040}, {360, 640}, {468, 832}},  // a landscape desktop: 80% of the height
        {{2560, 1400}, {360, 640}, {630, 1120}},
        {{1080, 1880}, {360, 640}, {846, 1504}},  // a portrait screen
        {{500, 1600}, {360, 640}, {500, 888}},    // narrow: the width limits
        {{2560, 1400}, {384, 682}, {631, 1120}},  // a design a little wider than 9:16
        {{1920, 1040}, {600, 800}, {624, 832}},   // 3:4
        {{1000, 1600}, {800, 600}, {1000, 750}},  // a landscape design on a portrait screen
        {{0, 0}, {360, 640}, {576, 1024}},        // a display that tells nothing: a phone's
    };
    for (const Case& c : cases) {
        const Size got = desktop::chooseWindowSize(c.usable, c.design);
        EXPECT_EQ(got, c.expected) << c.usable.width << "x" << c.usable.height << " for " << c.design.width << "x"
                                   << c.design.height;
        if (c.usable.width > 0) {
            EXPECT_LE(got.width, c.usable.width);
            EXPECT_LE(got.height, c.usable.height);
        }
        EXPECT_NEAR(got.width / got.height, c.design.width / c.design.height, 0.01);
    }
}

TEST(DesktopInputMapping, WindowPointsMapToDesignPointsThroughFillAndCrop) {
    struct Case {
        Size window, pixels;
        Vec2 windowPoint, design;
    };
    const Case cases[] = {
        // Tall phone: the sides are cut, 314.8 of the 384 points show.
        {{720, 1560}, {720, 1560}, {0, 0}, {34.61f, 682}},
        {{720, 1560}, {720, 1560}, {720, 1560}, {349.39f, 0}},
        {{720, 1560}, {720, 1560}, {360, 780}, {192, 341}},
        // Wide window: the top and bottom are cut, 216 of the 682 points show.
        {{1280, 720}, {1280, 720}, {0, 0}, {0, 449}},
        {{1280, 720}, {1280, 720}, {1280, 720}, {384, 233}},
        {{1280, 720}, {1280, 720}, {640, 360}, {192, 341}},
        // Exactly the design size.
        {{384, 682}, {384, 682}, {0, 0}, {0, 682}},
        {{384, 682}, {384, 682}, {100, 100}, {100, 582}},
        // High-DPI: the window has half the coordinates of its pixels.
        {{360, 780}, {720, 1560}, {0, 0}, {34.61f, 682}},
        {{360, 780}, {720, 1560}, {180, 390}, {192, 341}},
    };
    for (const Case& c : cases) {
        const Viewport viewport = Viewport::fillAndCrop(c.pixels, Size(384, 682), 1.0f);
        const Vec2 got = desktop::windowToDesign(c.windowPoint, c.window, viewport);
        EXPECT_NEAR(got.x, c.design.x, 0.05f) << c.window.width << "x" << c.window.height << " at "
                                              << c.windowPoint.x << "," << c.windowPoint.y;
        EXPECT_NEAR(got.y, c.design.y, 0.05f) << c.window.width << "x" << c.window.height << " at "
                                              << c.windowPoint.x << "," << c.windowPoint.y;
        // The controller's own viewport agrees with ours.
        SceneController& controller = SceneController::instance();
        controller.reset();
        controller.setDesignResolutionSize(384, 682, ResolutionPolicy::FILL_AND_CROP);
        controller.setView(std::make_unique<HeadlessView>(c.pixels));
        const Viewport theirs = controller.getViewport();
        EXPECT_FLOAT_EQ(theirs.scale, viewport.scale);
        EXPECT_EQ(theirs.visibleOrigin, viewport.visibleOrigin);
        controller.reset();
    }
}

struct Seen {
    char kind;  // 'b'egan, 'm'oved, 'e'nded, 'c'ancelled
    Vec2 at;
};

class InputTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        SceneController::instance().setDesignResolutionSize(384, 682, ResolutionPolicy::FILL_AND_CROP);
        SceneController::instance().setView(std::make_unique<HeadlessView>(Size(384, 682)));
        _scene = Scene::create();
        SceneController::instance().runWithScene(_scene);
        Layer* layer = Layer::create();
        _scene->addChild(layer);
        TouchListener* listener = TouchListener::create();
        listener->onTouchBegan = [this](Touch* t, Event*) {
            _seen.push_back({'b', t->getLocation()});
            return true;
        };
        listener->onTouchMoved = [this](Touch* t, Event*) { _seen.push_back({'m', t->getLocation()}); };
        listener->onTouchEnded = [this](Touch* t, Event*) { _seen.push_back({'e', t->getLocation()}); };
        listener->onTouchCancelled = [this](Touch* t, Event*) { _seen.push_back({'c', t->getLocation()}); };
        EventDispatcher::instance().addEventListenerWithSceneGraphPriority(listener, layer);
    }
    void TearDown() override {
        EventDispatcher::instance().removeAll();
        DesktopTest::TearDown();
    }

    bool send(const SDL_Event& e) {
        return _router.handle(e, Size(384, 682), SceneController::instance().getViewport());
    }
    static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.which = which;
        }
        return e;
    }
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }

    Scene* _scene = nullptr;
    sdl::InputRouter _router;
    std::vector<Seen> _seen;
};

TEST_F(InputTest, MouseBecomesATouchDeliveredInTheNextFrame) {
    EXPECT_TRUE(send(mouse(SDL_MOUSEBUTTONDOWN, 100, 100)));
    EXPECT_TRUE(_seen.empty());  // queued, not delivered from inside the event loop
    drawFrame();
    ASSERT_EQ(_seen.size(), 1u);
    EXPECT_EQ(_seen[0].kind, 'b');
    EXPECT_EQ(_seen[0].at, Vec2(100, 582));

    send(mouse(SDL_MOUSEMOTION, 120, 110));
    send(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));  // a second touch while one is held: ignored
    send(mouse(SDL_MOUSEBUTTONUP, 130, 110));
    drawFrame();
    ASSERT_EQ(_seen.size(), 3u);
    EXPECT_EQ(_seen[1].kind, 'm');
    EXPECT_EQ(_seen[1].at, Vec2(120, 572));
    EXPECT_EQ(_seen[2].kind, 'e');
    EXPECT_EQ(_seen[2].at, Vec2(130, 572));

    // Motion without a held button is no touch; mouse events made from touches are left to the finger events.
    send(mouse(SDL_MOUSEMOTION, 10, 10));
    send(mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID));
    drawFrame();
    EXPECT_EQ(_seen.size(), 3u);
}

TEST_F(InputTest, FingersAreFractionsOfTheWindow) {
    send(finger(SDL_FINGERDOWN, 3, 0.25f, 0.5f));
    send(finger(SDL_FINGERDOWN, 4, 0.9f, 0.9f));  // another finger: ignored
    send(finger(SDL_FINGERUP, 4, 0.9f, 0.9f));
    send(finger(SDL_FINGERUP, 3, 0.5f, 0.75f));
    drawFrame();
    ASSERT_EQ(_seen.size(), 2u);
    EXPECT_EQ(_seen[0].kind, 'b');
    EXPECT_NEAR(_seen[0].at.x, 96, 0.01f);
    EXPECT_NEAR(_seen[0].at.y, 341, 0.01f);
    EXPECT_EQ(_seen[1].kind, 'e');
    EXPECT_NEAR(_seen[1].at.x, 192, 0.01f);
    EXPECT_NEAR(_seen[1].at.y, 170.5f, 0.01f);
}

TEST_F(InputTest, TapKeysPressAndReleaseOnePointIgnoringRepeats) {
    EXPECT_TRUE(send(key(SDL_KEYDOWN, SDLK_SPACE)));
    EXPECT_TRUE(send(key(SDL_KEYDOWN, SDLK_SPACE, true)));
    EXPECT_TRUE(send(key(SDL_KEYDOWN, SDLK_UP)));   // the other tap key while one holds: ignored
    send(mouse(SDL_MOUSEBUTTONDOWN, 5, 5));         // so is the mouse
    EXPECT_TRUE(send(key(SDL_KEYUP, SDLK_UP)));
    EXPECT_TRUE(send(key(SDL_KEYUP, SDLK_SPACE)));
    drawFrame();
    ASSERT_EQ(_seen.size(), 2u);
    EXPECT_EQ(_seen[0].kind, 'b');
    EXPECT_EQ(_seen[1].kind, 'e');
    EXPECT_EQ(_seen[0].at, _seen[1].at);
    // Nothing covers the scene: the bottom middle of the visible area.
    EXPECT_NEAR(_seen[0].at.x, 192, 0.01f);
    EXPECT_NEAR(_seen[0].at.y, 682 * 0.05f, 0.01f);

    send(key(SDL_KEYDOWN, SDLK_UP));
    send(key(SDL_KEYUP, SDLK_UP));
    drawFrame();
    EXPECT_EQ(_seen.size(), 4u);
    // Other keys are not input for the router (Escape is the loop's).
    EXPECT_FALSE(send(key(SDL_KEYDOWN, SDLK_ESCAPE)));
    EXPECT_FALSE(send(key(SDL_KEYDOWN, SDLK_a)));
}

TEST_F(InputTest, EnterAndSpacePressTheKeyButtonTheUpArrowTapsBesideIt) {
    loadTestSheet();
    auto keyButton = [this](Vec2 at, float scale) {
        Button* b = Button::create("white", "white");
        b->setScale(scale);
        b->setPosition(at);
        b->setPressedByKeys(true);
        _scene->addChild(b);
        return b;
    };
    Button* back = keyButton(Vec2(192, 300), 20);
    Button* front = keyButton(Vec2(192, 400), 10);  // added later: drawn in front
    std::vector<std::pair<Button*, TouchEventType>> pressed;
    for (Button* b : {back, front})
        b->addTouchEventListener([&pressed, b](Ref*, TouchEventType type) { pressed.emplace_back(b, type); });
    auto press = [this](SDL_Keycode k) {
        send(key(SDL_KEYDOWN, k));
        send(key(SDL_KEYUP, k));
        drawFrame();
    };

    for (SDL_Keycode k : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE}) {
        pressed.clear();
        press(k);
        ASSERT_EQ(pressed.size(), 2u) << k;
        EXPECT_EQ(pressed[0], std::make_pair(front, TouchEventType::BEGAN));
        EXPECT_EQ(pressed[1], std::make_pair(front, TouchEventType::ENDED));
        EXPECT_TRUE(_seen.empty());  // the button took it, nothing behind it did
    }
    // The Up arrow taps, as ever, where no widget is.
    pressed.clear();
    press(SDLK_UP);
    EXPECT_TRUE(pressed.empty());
    ASSERT_EQ(_seen.size(), 2u);
    EXPECT_FALSE(back->hitTest(_seen[0].at));

    // A key button that takes no touches is passed over: hidden, disabled, or
    // at no opacity; with none left Enter and Space tap beside them.
    front->setVisible(false);
    pressed.clear();
    press(SDLK_SPACE);
    ASSERT_EQ(pressed.size(), 2u);
    EXPECT_EQ(pressed[0].first, back);
    back->setOpacity(0);
    for (SDL_Keycode k : {SDLK_RETURN, SDLK_SPACE}) {
        _seen.clear();
        pressed.clear();
        press(k);
        EXPECT_TRUE(pressed.empty());
        ASSERT_EQ(_seen.size(), 2u) << k;
        EXPECT_EQ(_seen[0].kind, 'b');
        EXPECT_EQ(_seen[1].kind, 'e');
    }
}

TEST_F(InputTest, CancelEndsAHeldTouch) {
    send(mouse(SDL_MOUSEBUTTONDOWN, 50, 50));
    _router.cancel();
    EXPECT_FALSE(_router.isHeld());
    send(mouse(SDL_MOUSEBUTTONUP, 50, 50));  // the release of a cancelled touch is not an end
    drawFrame();
    ASSERT_EQ(_seen.size(), 2u);
    EXPECT_EQ(_seen[0].kind, 'b');
    EXPECT_EQ(_seen[1].kind, 'c');
}

TEST_F(InputTest, TapKeysAvoidVisibleWidgets) {
    loadTestSheet();
    const Viewport viewport = SceneController::instance().getViewport();
    // A big button over the bottom middle.
    Button* button = Button::create("white", "white");
    ASSERT_NE(button, nullptr);
    button->setAnchorPoint(Vec2(0.5f, 0.5f));
    button->setScale(30);  // 120 x 120 points
    button->setPosition(192, 40);
    _scene->addChild(button);
    const Vec2 free = desktop::findFreeTapPoint(_scene, viewport);
    EXPECT_FALSE(button->hitTest(free));
    EXPECT_GE(free.y, viewport.visibleOrigin.y);
    EXPECT_LE(free.y, viewport.visibleOrigin.y + viewport.visibleSize.height);

    // A second one over the next candidates too.
    Button* second = Button::create("white", "white");
    second->setAnchorPoint(Vec2(0.5f, 0.5f));
    second->setScale(40);
    second->setPosition(free);
    _scene->addChild(second);
    const Vec2 other = desktop::findFreeTapPoint(_scene, viewport);
    EXPECT_FALSE(button->hitTest(other));
    EXPECT_FALSE(second->hitTest(other));

    // Hidden (or inside a hidden parent) and disabled widgets do not count.
    button->setVisible(false);
    second->setTouchEnabled(false);
    const Vec2 bottom = desktop::findFreeTapPoint(_scene, viewport);
    EXPECT_NEAR(bottom.x, 192, 0.01f);
    EXPECT_NEAR(bottom.y, 682 * 0.05f, 0.01f);
}

TEST_F(InputTest, ATouchBesideTheGameIsATouchOfTheGameWhereNoWidgetIs) {
    // A wide window: the game stands in a 405 x 720 column in the middle.
    loadTestSheet();
    SceneController& controller = SceneController::instance();
    controller.setColumnShape(9.0f / 16.0f);
    controller.setView(std::make_unique<HeadlessView>(Size(1280, 720)));
    const Viewport v = controller.getViewport();
    ASSERT_TRUE(v.hasSurround());
    // A button in the top-right corner, where the sound button is, at the column's edge.
    Button* corner = Button::create("white", "white");
    ASSERT_NE(corner, nullptr);
    corner->setAnchorPoint(Vec2(1, 1));
    corner->setScale(10);  // 40 x 40 points
    corner->setPosition(384, 682);
    int pressed = 0;
    corner->addTouchEventListener([&](Ref*, TouchEventType type) { pressed += type == TouchEventType::BEGAN; });
    _scene->addChild(corner);
    const Vec2 free = desktop::findFreeTapPoint(_scene, v);
    const Size window(1280, 720);

    // A click in the right margin at the button's height: a touch of the game
    // at the free point, never the button; a drag moves on from there.
    _router.handle(mouse(SDL_MOUSEBUTTONDOWN, 1250, 10), window, v);
    _router.handle(mouse(SDL_MOUSEMOTION, 1250, 60), window, v);
    _router.handle(mouse(SDL_MOUSEBUTTONUP, 1250, 60), window, v);
    // A finger in the left margin, and a touch the page saw beside its canvas.
    _router.handle(finger(SDL_FINGERDOWN, 1, 0.02f, 0.5f), window, v);
    _router.handle(finger(SDL_FINGERUP, 1, 0.02f, 0.5f), window, v);
    _router.pageTouch(sdl::TouchPhase::BEGAN, Vec2(-30, 300), v);
    _router.pageTouch(sdl::TouchPhase::ENDED, Vec2(-30, 300), v);
    // Inside the column a click lands where it is.
    _router.handle(mouse(SDL_MOUSEBUTTONDOWN, 640, 360), window, v);
    drawFrame();
    ASSERT_EQ(_seen.size(), 8u);
    EXPECT_FALSE(corner->hitTest(free));
    for (int i : {0, 3, 5}) {
        EXPECT_EQ(_seen[i].kind, 'b') << i;
        EXPECT_NEAR(_seen[i].at.x, free.x, 0.01f) << i;
        EXPECT_NEAR(_seen[i].at.y, free.y, 0.01f) << i;
    }
    EXPECT_EQ(_seen[1].kind, 'm');
    EXPECT_NEAR(_seen[1].at.y, free.y - 50 / v.scale, 0.01f);
    EXPECT_NEAR(_seen[1].at.x, free.x, 0.01f);
    EXPECT_EQ(_seen[2].kind, 'e');
    EXPECT_EQ(_seen[7].kind, 'b');
    EXPECT_NEAR(_seen[7].at.x, 192, 1);
    EXPECT_NEAR(_seen[7].at.y, 341, 1);
    EXPECT_EQ(pressed, 0);
}

/// An application that counts its hooks and stops its frames in the background, as the game does.
struct HookCounter : Application {
    int backgrounds = 0, foregrounds = 0;
    bool onLaunch() override { return true; }
    void onBackground() override {
        ++backgrounds;
        SceneController::instance().stopAnimation();
    }
    void onForeground() override {
        ++foregrounds;
        SceneController::instance().startAnimation();
    }
};

TEST_F(InputTest, BackFromTheBackgroundTheGameWaitsUnderAHintAndItsFirstPressReachesNothing) {
    useOffscreen(Size(384, 682), Size(384, 682));
    _scene->addChild(ColorLayer::create(Color4B(20, 120, 200, 255)), -1);
    HookCounter app;
    FrameClock clock;
    platform::backend::ReturnGate gate(clock, app, _router, "Tap to go on");
    drawFrame();
    const Color4B lit = pixel(192, 100);

    // A touch held when the game goes away is cancelled; nothing comes back with it.
    send(mouse(SDL_MOUSEBUTTONDOWN, 100, 100));
    gate.away();
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_TRUE(clock.inBackground());
    EXPECT_FALSE(gate.takes(mouse(SDL_MOUSEBUTTONUP, 100, 100)));  // away, not waiting: the router's
    gate.back();
    ASSERT_TRUE(gate.isWaiting());
    EXPECT_EQ(app.foregrounds, 0);

    // The frozen frame, dimmed, with the hint low in the middle.
    gate.draw();
    const Color4B dim = pixel(192, 100);
    EXPECT_LT(dim.b, lit.b - 40) << describe(dim);
    EXPECT_GT(dim.b, 40) << describe(dim);  // the game still shows through
    int bright = 0;
    for (int y = 682 - 170; y < 682 - 100; ++y)
        for (int x = 100; x < 284; ++x) bright += pixel(x, y).r > 200;
    EXPECT_GT(bright, 50) << "no hint text in its band";
    keepPicture("return_hint");

    // Every input is the gate's; a finger's mouse twin does not wake the game,
    // the finger does, and that press is no touch of the game.
    EXPECT_TRUE(gate.takes(mouse(SDL_MOUSEMOTION, 10, 10)));
    EXPECT_TRUE(gate.takes(mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID)));
    EXPECT_TRUE(gate.isWaiting());
    EXPECT_TRUE(gate.takes(finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f)));
    EXPECT_FALSE(gate.isWaiting());
    EXPECT_EQ(app.foregrounds, 1);
    EXPECT_FALSE(clock.inBackground());
    EXPECT_EQ(SceneController::instance().getOverlay(), nullptr);
    // Its release is left to the router, which holds no touch for it.
    EXPECT_FALSE(gate.takes(finger(SDL_FINGERUP, 2, 0.5f, 0.5f)));
    send(finger(SDL_FINGERUP, 2, 0.5f, 0.5f));
    send(key(SDL_KEYDOWN, SDLK_UP));  // the next press is the game's
    drawFrame();
    ASSERT_EQ(_seen.size(), 3u);
    EXPECT_EQ(_seen[0].kind, 'b');  // the touch held when it went away...
    EXPECT_EQ(_seen[1].kind, 'c');  // ...cancelled
    EXPECT_EQ(_seen[2].kind, 'b');
    EXPECT_EQ(pixel(192, 100), lit);

    // A key wakes it too; shown again without having gone away, nothing waits.
    gate.away();
    gate.back();
    EXPECT_TRUE(gate.takes(key(SDL_KEYDOWN, SDLK_a)));
    EXPECT_EQ(app.foregrounds, 2);
    gate.back();
    EXPECT_FALSE(gate.isWaiting());
}

}  // namespace
