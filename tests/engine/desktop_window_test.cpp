// The real window, run under Xvfb: it opens titled as asked, portrait and
// within the screen, draws the scene, runs frames with real time, sends key
// taps to the game as touches, and quits cleanly on Escape or when closed.
// Skips itself (exit code 77) when there is no display.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>

#include "engine/desktop.h"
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

platform::Config smokeConfig() {
    platform::Config config;
    config.organisation = "pelmora-tests";
    config.app = "window-smoke";
    config.windowTitle = "Pelmora";
    config.fontFamilies = {"DejaVu Sans"};
    return config;
}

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
    std::string title;
    Size windowSize, frameSize, usable;
    Color4B middle, corner;
    std::string renderer;
    int backgrounds = 0, foregrounds = 0;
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
        listener->onTouchBegan = [this](Touch*, Event*) {
            _record.touches.push_back('b');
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
        SceneController::instance().stopAnimation();
    }
    void onForeground() override {
        ++_record.foregrounds;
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

TEST(DesktopWindow, ClosingTheWindowQuitsAndMinimisingPausesTheGame) {
    ASSERT_TRUE(platform::install(smokeConfig()));
    Record record;
    SmokeApp app(record, [](int frame) {
        if (frame == 10) {
            // The window manager says the window was minimised, then restored.
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            SDL_PushEvent(&e);
            e.window.event = SDL_WINDOWEVENT_RESTORED;
            SDL_PushEvent(&e);
        }
        if (frame == 15) {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        }
    });
    EXPECT_EQ(platform::run(app), 0);
    EXPECT_GE(record.frames, 15);
    EXPECT_LE(record.frames, 18);
    EXPECT_EQ(record.backgrounds, 1);
    EXPECT_EQ(record.foregrounds, 1);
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
