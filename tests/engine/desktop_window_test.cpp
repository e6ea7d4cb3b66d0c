// The real window, run under Xvfb: it opens titled as asked, portrait and
// within the screen, draws the scene, runs frames with real time, sends key
// taps to the game as touches, and quits cleanly on Escape or when closed;
// resized, it keeps the scene whole and takes clicks beside it; restored
// from minimised, it waits for a click that reaches nothing. Skips itself
// (exit code 77) when there is no display.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>

#include "engine/platform.h"
#include "engine/engine.h"
#include "window_view.h"

using namespace engine;

namespace {

/// A node that runs a function every frame.
class Ticker : public Node {
public:
    static Ticker* create(std::function<void(float)> tick) {
        auto* t = new Ticker();
        t->init();
        t->_tick = std::move(tick);
        t->autorelease();
        return t;
    }
    void onEnter() override {
        Node::onEnter();
        scheduleUpdate();
    }
    void update(float dt) override { _tick(dt); }

private:
    std::function<void(float)> _tick;
};

constexpr Color4B kSurround{16, 22, 31, 255};

platform::Config smokeConfig() {
    platform::Config config;
    config.organisation = "pelmora-tests";
    config.app = "window-smoke";
    config.windowTitle = "Pelmora";
    config.fontFamilies = {"DejaVu Sans"};
    config.surroundColor = kSurround;
    config.returnHint = {{"en", "Tap to go on"}};
    return config;
}

void pushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

/// A left click at window coordinates.
void pushClick(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

sdl::WindowView* theWindow() { return dynamic_cast<sdl::WindowView*>(SceneController::instance().getView()); }

/// What the window shows now: the scene drawn as a frame would draw it,
/// read back before it is presented.
struct Shot {
    SDL_Surface* pixels = nullptr;
    Shot() {
        SceneController& controller = SceneController::instance();
        sdl::WindowView* window = theWindow();
        const Size frame = window->getFrameSize();
        window->beginFrame(controller.getViewport());
        controller.getRunningScene()->visit(*window->getRenderer(), Affine::identity(), 255, false);
        dynamic_cast<sdl::SdlRenderer*>(window->getRenderer())->coverSurround(controller.getSurroundColor());
        pixels = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(frame.width), static_cast<int>(frame.height), 32,
                                                SDL_PIXELFORMAT_ARGB8888);
        SDL_RenderReadPixels(window->sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->pixels, pixels->pitch);
    }
    ~Shot() { SDL_FreeSurface(pixels); }
    Color4B at(int x, int y) const {
        Uint32 p = static_cast<Uint32*>(pixels->pixels)[y * (pixels->pitch / 4) + x];
        Uint8 r, g, b, a;
        SDL_GetRGBA(p, pixels->format, &r, &g, &b, &a);
        return Color4B(r, g, b, a);
    }
};

void pushKey(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

/// What the test scene saw.
struct Record {
    int frames = 0;
    double seconds = 0;
    float largestStep = 0;
    std::vector<char> touches;
    std::vector<Vec2> touchedAt;
    std::string title;
    Size windowSize, frameSize, usable;
    Color4B middle, corner;
    std::string renderer;
    int backgrounds = 0, foregrounds = 0;
    int framesAtBackground = -1, framesAtForeground = -1;
    std::size_t touchesAtForeground = 0;
};

class SmokeApp : public Application {
public:
    SmokeApp(Record& record, std::function<void(int frame)> script) : _record(record), _script(std::move(script)) {}

    bool onLaunch() override {
        SceneController& controller = SceneController::instance();
        std::unique_ptr<View> view = View::create("Pelmora");
        if (!view) return false;
        controller.setView(std::move(view));
        controller.setDesignResolutionSize(384, 682, ResolutionPolicy::FILL_AND_CROP);

        auto* window = dynamic_cast<sdl::WindowView*>(controller.getView());
        if (!window) return false;
        _record.title = SDL_GetWindowTitle(window->window());
        _record.windowSize = window->windowSize();
        _record.frameSize = window->getFrameSize();
        _record.renderer = window->rendererName();
        SDL_Rect usable{};
        SDL_GetDisplayUsableBounds(0, &usable);
        _record.usable = Size(static_cast<float>(usable.w), static_cast<float>(usable.h));

        Scene* scene = Scene::create();
        scene->addChild(ColorLayer::create(Color4B(20, 120, 200, 255)));
        ColorLayer* corner = ColorLayer::create(Color4B(250, 200, 0, 255), 60, 60);
        corner->setPosition(controller.getVisibleOrigin());
        scene->addChild(corner);
        Label* title = Label::createWithSystemFont("Pelmora 开始", 36);
        title->setPosition(192, 420);
        scene->addChild(title);
        Layer* touchLayer = Layer::create();
        TouchListener* listener = TouchListener::create();
        listener->onTouchBegan = [this](Touch* touch, Event*) {
            _record.touches.push_back('b');
            _record.touchedAt.push_back(touch->getLocation());
            return true;
        };
        listener->onTouchEnded = [this](Touch*, Event*) { _record.touches.push_back('e'); };
        EventDispatcher::instance().addEventListenerWithSceneGraphPriority(listener, touchLayer);
        scene->addChild(touchLayer);
        scene->addChild(Ticker::create([this](float dt) {
            ++_record.frames;
            _record.seconds += dt;
            _record.largestStep = std::max(_record.largestStep, dt);
            if (_record.frames == 20) readBack();
            _script(_record.frames);
        }));
        controller.runWithScene(scene);
        return true;
    }
    void onBackground() override {
        ++_record.backgrounds;
        _record.framesAtBackground = _record.frames;
        SceneController::instance().stopAnimation();
    }
    void onForeground() override {
        ++_record.foregrounds;
        _record.framesAtForeground = _record.frames;
        _record.touchesAtForeground = _record.touches.size();
        SceneController::instance().startAnimation();
    }

private:
    void readBack() {
        // What the window shows: the last presented frame is read back from the renderer.
        auto* window = dynamic_cast<sdl::WindowView*>(SceneController::instance().getView());
        SDL_Renderer* r = window->sdlRenderer();
        const Size frame = window->getFrameSize();
        const int w = static_cast<int>(frame.width), h = static_cast<int>(frame.height);
        // Draw a frame now without presenting, then read it.
        SceneController& controller = SceneController::instance();
        window->beginFrame(controller.getViewport());
        controller.getRunningScene()->visit(*window->getRenderer(), Affine::identity(), 255, false);
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
        auto at = [&](int x, int y) {
            Uint32 p = static_cast<Uint32*>(shot->pixels)[y * (shot->pitch / 4) + x];
            Uint8 cr, cg, cb, ca;
            SDL_GetRGBA(p, shot->format, &cr, &cg, &cb, &ca);
            return Color4B(cr, cg, cb, ca);
        };
        _record.middle = at(w / 2, h / 4);
        _record.corner = at(4, h - 4);
        if (const char* path = std::getenv("PELMORA_WINDOW_SHOT")) IMG_SavePNG(shot, path);
        SDL_FreeSurface(shot);
    }

    Record& _record;
    std::function<void(int)> _script;
};

bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

TEST(DesktopWindow, OpensTitledRunsFramesTakesKeyTapsAndQuitsOnEscape) {
    ASSERT_TRUE(platform::install(smokeConfig()));
    Record record;
    SmokeApp app(record, [](int frame) {
        if (frame == 30) pushKey(SDL_KEYDOWN, SDLK_SPACE);
        if (frame == 32) pushKey(SDL_KEYUP, SDLK_SPACE);
        if (frame == 60) pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    });
    EXPECT_EQ(platform::run(app), 0);
    std::printf("%d frames in %.3f s of frame time on the %s renderer\n", record.frames, record.seconds,
                record.renderer.c_str());

    EXPECT_EQ(record.title, "Pelmora");
    EXPECT_GT(record.windowSize.height, record.windowSize.width);
    EXPECT_NEAR(record.windowSize.width / record.windowSize.height, 9.0 / 16.0, 0.01);
    EXPECT_LE(record.windowSize.height, record.usable.height);
    EXPECT_NEAR(record.windowSize.height, record.usable.height * 0.8f, 2);
    EXPECT_GE(record.frameSize.width, record.windowSize.width);
    // Escape was pushed at frame 60; a frame or two may run before it is read.
    EXPECT_GE(record.frames, 60);
    EXPECT_LE(record.frames, 63);
    // Real elapsed time, about 1/60 s a frame (loosely: machines are busy).
    EXPECT_GT(record.seconds, 0.3);
    EXPECT_LE(record.largestStep, 0.25f);
    EXPECT_EQ(record.touches, (std::vector<char>{'b', 'e'}));
    EXPECT_EQ(record.middle, Color4B(20, 120, 200, 255)) << "renderer " << record.renderer;
    EXPECT_EQ(record.corner, Color4B(250, 200, 0, 255)) << "renderer " << record.renderer;
    // Everything was released.
    EXPECT_TRUE(SceneController::instance().isEnded());
    EXPECT_EQ(SceneController::instance().getView(), nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(DesktopWindow, ClosingTheWindowQuitsAndAFocusChangePausesNothing) {
    ASSERT_TRUE(platform::install(smokeConfig()));
    Record record;
    SmokeApp app(record, [](int frame) {
        if (frame == 5) pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        if (frame == 8) pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        if (frame == 15) {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        }
    });
    EXPECT_EQ(platform::run(app), 0);
    EXPECT_GE(record.frames, 15);
    EXPECT_LE(record.frames, 18);
    EXPECT_EQ(record.backgrounds, 0);
    EXPECT_EQ(record.foregrounds, 0);
}

Uint32 clickInTheMiddle(Uint32, void*) {
    // From the timer's thread: SDL's event queue takes pushes from any thread.
    pushClick(100, 200);
    return 0;
}

TEST(DesktopWindow, RestoredFromMinimisedTheGameWaitsForAClickThatReachesNothing) {
    ASSERT_TRUE(platform::install(smokeConfig()));
    Record record;
    int resumedAt = 0;
    SmokeApp app(record, [&](int frame) {
        if (frame == 10) {
            pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
            pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
            // Frames stop now; a click comes from outside the frames, later
            // than the restore in the queue however busy the machine is.
            SDL_AddTimer(300, clickInTheMiddle, nullptr);
        }
        if (record.foregrounds == 1 && resumedAt == 0) resumedAt = frame;
        if (resumedAt && frame == resumedAt + 5) pushClick(100, 200);
        if (resumedAt && frame == resumedAt + 15) {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        }
    });
    EXPECT_EQ(platform::run(app), 0);
    EXPECT_EQ(record.backgrounds, 1);
    EXPECT_EQ(record.foregrounds, 1);
    // Not a frame between the restore and the click that woke the game...
    EXPECT_EQ(record.framesAtForeground, record.framesAtBackground);
    // ...and that click reached nothing; the next one is the game's.
    EXPECT_EQ(record.touchesAtForeground, 0u);
    EXPECT_EQ(record.touches, (std::vector<char>{'b', 'e'}));
}

TEST(DesktopWindow, ResizedTheSceneStaysWholeAndAClickBesideItTouchesTheGame) {
    ASSERT_TRUE(platform::install(smokeConfig()));
    Record record;
    bool resized = false, checked = false;
    Rect area;
    Color4B corner, middle, sceneCorner;
    SmokeApp app(record, [&](int frame) {
        SceneController& controller = SceneController::instance();
        sdl::WindowView* window = theWindow();
        if (frame == 5) {
            // All of it on the 1280 x 1024 screen, so that every pixel is the window's.
            SDL_SetWindowPosition(window->window(), 0, 0);
            SDL_SetWindowSize(window->window(), 1280, 720);
        }
        if (!resized && window->getFrameSize() == Size(1280, 720)) {
            resized = true;
            const Viewport v = controller.getViewport();
            area = v.area;
            const Shot shot;
            corner = shot.at(2, 2);
            middle = shot.at(640, 500);
            sceneCorner = shot.at(static_cast<int>(area.minX()) + 4, static_cast<int>(area.maxY()) - 4);
            pushClick(30, 400);  // in the left margin
        }
        if (resized && !checked && record.touches.size() == 2) {
            checked = true;
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        }
        if (frame == 2000) {  // a resize that never came
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        }
    });
    EXPECT_EQ(platform::run(app), 0);
    ASSERT_TRUE(resized) << "the window never became 1280 x 720";
    // The scene built for the portrait window, whole and centred in the wide one...
    EXPECT_EQ(area.size.height, 720);
    EXPECT_NEAR(area.midX(), 640, 1);
    EXPECT_EQ(corner, kSurround);
    EXPECT_EQ(middle, Color4B(20, 120, 200, 255));
    EXPECT_EQ(sceneCorner, Color4B(250, 200, 0, 255));
    // ...and the click beside it is a touch of the game, where no widget is.
    ASSERT_TRUE(checked);
    ASSERT_EQ(record.touchedAt.size(), 1u);
    EXPECT_NEAR(record.touchedAt[0].x, 192, 1);
    EXPECT_GT(record.touchedAt[0].y, 0);
    EXPECT_LT(record.touchedAt[0].y, 682);
}

TEST(DesktopWindow, ALaunchThatFailsGivesExitCodeOne) {
    ASSERT_TRUE(platform::install(smokeConfig()));
    struct Failing : Application {
        bool onLaunch() override { return false; }
        void onBackground() override {}
        void onForeground() override {}
    } app;
    EXPECT_EQ(platform::run(app), 1);
}

TEST(DesktopWindow, AGameThatCannotGoOnStopsWithExitCodeOne) {
    // Minutes into a game a level's pictures turn out broken: the window
    // closes and the exit code says so, rather than a black window running on.
    ASSERT_TRUE(platform::install(smokeConfig()));
    Record record;
    SmokeApp app(record, [](int frame) {
        if (frame == 10) SceneController::instance().fail("level 2's pictures are broken");
    });
    EXPECT_EQ(platform::run(app), 1);
    EXPECT_EQ(record.frames, 10);
    // A clean quit after it is a quit again.
    Record next;
    SmokeApp again(next, [](int frame) {
        if (frame == 5) pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    });
    ASSERT_TRUE(platform::install(smokeConfig()));
    EXPECT_EQ(platform::run(again), 0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!haveDisplay()) {
        std::fprintf(stderr, "no display: the window tests are skipped (run them under tests/with-xvfb)\n");
        return 77;
    }
    // The GL driver is loaded and unloaded with the window; keep it loaded so
    // that the leak checker can still name it in its reports (its own small
    // leaks are suppressed by library name, ours are not).
    for (const char* driver : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
                               "/usr/lib64/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
        if (dlopen(driver, RTLD_NOW | RTLD_GLOBAL)) break;
    return RUN_ALL_TESTS();
}
