// The desktop platform: set-up, the frame loop of the window, input and shut-down.

#include "engine/desktop.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <SDL.h>
#include <SDL_image.h>

#include "audio_mixer.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/device.h"
#include "engine/events.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scene_controller.h"
#include "engine/settings.h"
#include "engine/widgets.h"
#include "input.h"
#include "text.h"
#include "window_view.h"

namespace engine {

namespace {

// Owned here, while TextMeasurer is given the bare pointer; shutdown therefore takes it out of
// TextMeasurer before resetting it.
std::unique_ptr<sdl::TtfTextMeasurer> g_measurer;
// Keeps the missing-audio warning to one per process, even if the platform is installed again
// after a shutdown.
bool g_silentReported = false;

/// The longest frame time passed on: after a stall (a debugger stop, a window
/// being dragged, a slow disk) the game goes on from where it was instead of
/// jumping ahead by the whole pause.
constexpr double kMaxFrameSeconds = 0.25;

// Takes the first entry, which SDL orders as the user's most preferred: language "en" with country
// "US" gives "en_US", and without a country just "en". An empty string means the system told
// nothing.
std::string preferredLocale() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return {};
    std::string locale;
    if (locales[0].language) {
        locale = locales[0].language;
        if (locales[0].country) locale += std::string("_") + locales[0].country;
    }
    // The strings live inside this one allocation, so they are copied into `locale` before it
    // goes.
    SDL_free(locales);
    return locale;
}

// Gathers the touch-enabled widgets under `node`, parents before children. A hidden node ends the
// walk for its whole subtree, whereas a widget with touch disabled is left out but its children
// are still visited. A null node adds nothing.
void collectWidgets(const Node* node, std::vector<const Widget*>& out) {
    if (!node || !node->isVisible()) return;
    if (const auto* widget = dynamic_cast<const Widget*>(node); widget && widget->isTouchEnabled())
        out.push_back(widget);
    for (const Node* child : node->getChildren()) collectWidgets(child, out);
}

}  // namespace

// --- input -------------------------------------------------------------------------------

namespace sdl {

// Shared by key down and key up, so both agree on which keys stand in for a finger.
bool isTapKey(SDL_Keycode key) { return key == SDLK_SPACE || key == SDLK_UP; }

// Turns mouse, finger and tap key into one single touch. `_source` holds whichever device began
// it, and until that device lets go, presses from the others are swallowed, so the game sees
// began, moved and ended of one touch at a time. The result says whether the event was of a kind
// handled here, not whether it reached the game: an ignored second finger still returns true.
bool InputRouter::handle(const SDL_Event& e, Size windowSize, const Viewport& viewport) {
    SceneController& controller = SceneController::instance();
    // The point is captured by value because the queued call can run after this method has
    // returned.
    auto began = [&](Vec2 p) { controller.queueInput([p] { EventDispatcher::instance().touchBegan(p); }); };
    auto moved = [&](Vec2 p) { controller.queueInput([p] { EventDispatcher::instance().touchMoved(p); }); };
    auto ended = [&](Vec2 p) { controller.queueInput([p] { EventDispatcher::instance().touchEnded(p); }); };
    auto fromWindow = [&](int x, int y) {
        return desktop::windowToDesign(Vec2(static_cast<float>(x), static_cast<float>(y)), windowSize, viewport);
    };
    auto fromFinger = [&](float x, float y) {
        // Finger positions are fractions of the window.
        return viewport.pixelToDesign(Vec2(x * viewport.frameSize.width, y * viewport.frameSize.height));
    };

    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;  // the finger event carries it
            if (e.button.button != SDL_BUTTON_LEFT || _source != Source::NONE) return true;
            _source = Source::MOUSE;
            began(fromWindow(e.button.x, e.button.y));
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            // Movement without a held left button is hovering, which a touch screen does not have,
            // so it is dropped.
            if (_source == Source::MOUSE) moved(fromWindow(e.motion.x, e.motion.y));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            if (e.button.button != SDL_BUTTON_LEFT || _source != Source::MOUSE) return true;
            _source = Source::NONE;
            ended(fromWindow(e.button.x, e.button.y));
            return true;
        case SDL_FINGERDOWN:
            if (_source != Source::NONE) return true;
            _source = Source::FINGER;
            // Remembered so that motion and release of other fingers can be told from those of the
            // finger that began the touch.
            _finger = e.tfinger.fingerId;
            began(fromFinger(e.tfinger.x, e.tfinger.y));
            return true;
        case SDL_FINGERMOTION:
            if (_source == Source::FINGER && e.tfinger.fingerId == _finger) moved(fromFinger(e.tfinger.x, e.tfinger.y));
            return true;
        case SDL_FINGERUP:
            if (_source != Source::FINGER || e.tfinger.fingerId != _finger) return true;
            _source = Source::NONE;
            ended(fromFinger(e.tfinger.x, e.tfinger.y));
            return true;
        case SDL_KEYDOWN:
            if (!isTapKey(e.key.keysym.sym)) return false;
            // A held key sends repeated key-down events; without this test they would have to be
            // told from new taps further on.
            if (e.key.repeat || _source != Source::NONE) return true;
            _source = Source::KEY;
            _key = e.key.keysym.sym;
            // Chosen once at the press and kept, so the release lands on the same point even if
            // the scene or its widgets have changed meanwhile.
            _keyPoint = desktop::findFreeTapPoint(controller.getShownScene(), viewport);
            began(_keyPoint);
            return true;
        case SDL_KEYUP:
            if (!isTapKey(e.key.keysym.sym)) return false;
            // With Space and Up both held, letting go of the second one must not end the touch
            // that the first one began.
            if (_source != Source::KEY || e.key.keysym.sym != _key) return true;
            _source = Source::NONE;
            ended(_keyPoint);
            return true;
        default:
            return false;
    }
}

// Drops the held touch, for example when the window loses focus and the release may not arrive.
// Since `_source` is cleared, a release that does come later is ignored, and the game gets a
// cancel instead of an end. Does nothing when no touch is held.
void InputRouter::cancel() {
    if (_source == Source::NONE) return;
    _source = Source::NONE;
    SceneController::instance().queueInput([] { EventDispatcher::instance().touchCancelled(); });
}

}  // namespace sdl

// --- the desktop API ------------------------------------------------------------------------

namespace desktop {

// Works on the usable desktop area. For 1920x1080 the height is 864 and the width 486. For
// 400x1000 the first try is 450x800, too wide, so the width becomes 400 and the height 711. An
// empty area counts as 720x1280.
Size chooseWindowSize(Size usable) {
    if (usable.width <= 0 || usable.height <= 0) usable = Size(720, 1280);
    // Portrait 9:16 at about 80% of the usable height, narrowed to fit a narrow screen.
    float h = std::round(usable.height * 0.8f);
    float w = std::round(h * 9.0f / 16.0f);
    if (w > usable.width) {
        w = std::floor(usable.width);
        h = std::floor(w * 16.0f / 9.0f);
    }
    // A tiny usable area could round down to zero, so each side is kept at one or more.
    return Size(std::max(1.0f, w), std::max(1.0f, h));
}

// Goes from window coordinates to frame pixels, then to design units. With a 486x864 window and a
// 972x1728 frame the factor is 2, so (100, 200) becomes pixel (200, 400). A window side of zero
// uses factor 1 rather than dividing by zero.
Vec2 windowToDesign(Vec2 windowPoint, Size windowSize, const Viewport& viewport) {
    // On high-DPI screens the renderer has more pixels than the window has coordinates.
    const float sx = windowSize.width > 0 ? viewport.frameSize.width / windowSize.width : 1.0f;
    const float sy = windowSize.height > 0 ? viewport.frameSize.height / windowSize.height : 1.0f;
    return viewport.pixelToDesign(Vec2(windowPoint.x * sx, windowPoint.y * sy));
}

// Finds where a key press can tap the scene without pressing a button: the first candidate that no
// touch-enabled, visible widget covers. A null root has no widgets, so the first candidate wins.
Vec2 findFreeTapPoint(const Node* root, const Viewport& viewport) {
    std::vector<const Widget*> widgets;
    collectWidgets(root, widgets);
    // Fractions of the visible area, bottom middle first: where a thumb would tap.
    static const Vec2 candidates[] = {{0.5f, 0.05f},  {0.5f, 0.15f}, {0.15f, 0.05f}, {0.85f, 0.05f},
                                      {0.5f, 0.3f},   {0.15f, 0.3f}, {0.85f, 0.3f},  {0.5f, 0.5f},
                                      {0.15f, 0.5f},  {0.85f, 0.5f}, {0.5f, 0.7f},   {0.05f, 0.95f},
                                      {0.95f, 0.95f}, {0.5f, 0.95f}};
    // With a visible origin of (0, 100) and size 720x1080, the fraction (0.5, 0.05) gives (360,
    // 154).
    auto at = [&](Vec2 f) {
        return Vec2(viewport.visibleOrigin.x + viewport.visibleSize.width * f.x,
                    viewport.visibleOrigin.y + viewport.visibleSize.height * f.y);
    };
    for (const Vec2& f : candidates) {
        const Vec2 p = at(f);
        const bool covered = std::any_of(widgets.begin(), widgets.end(), [&](const Widget* w) { return w->hitTest(p); });
        if (!covered) return p;
    }
    // Every candidate is covered: the tap still needs a place, so it goes to the first one and may
    // hit a widget.
    return at(candidates[0]);
}

// Can be called repeatedly: the measurer is made once and then installed again. If the text system
// is not ready, whatever was installed before stays.
void installTextMeasurer() {
    if (!sdl::ensureTextReady()) return;
    if (!g_measurer) g_measurer = std::make_unique<sdl::TtfTextMeasurer>();
    TextMeasurer::install(g_measurer.get());
}

// Returns false only if SDL itself does not start. A missing preference folder, text system or
// audio device is survived, with the game running on without it.
bool installDesktopPlatform(const std::string& organisation, const std::string& app) {
    SDL_SetHint(SDL_HINT_APP_NAME, app.c_str());
    // A game in a window: leave the desktop's compositor on (SDL would turn it off).
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Audio is not started here: MixerBackend::open starts that subsystem itself and stops it
    // again if no device opens.
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        logError("desktop", std::string("cannot start SDL: ") + SDL_GetError());
        return false;
    }
    Device::setLocaleProvider(preferredLocale);

    if (char* pref = SDL_GetPrefPath(organisation.c_str(), app.c_str())) {
        // SDL ends the path with a separator. The loop below trims it but stops at one character,
        // so a bare "/" stays a valid folder.
        std::string folder = pref;
        SDL_free(pref);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        SettingsStore::instance().setFolder(folder);
    } else {
        logWarning("desktop", std::string("no preference folder (") + SDL_GetError() + "); settings stay in " +
                                  SettingsStore::instance().getFolder());
    }

    IMG_Init(IMG_INIT_PNG);
    installTextMeasurer();

    std::string whyNot;
    if (auto mixer = sdl::MixerBackend::open(whyNot)) {
        SoundEffectPlayer::instance().setBackend(std::move(mixer));
    } else {
        SoundEffectPlayer::instance().setBackend(nullptr);
        if (!g_silentReported) logWarning("audio", whyNot + "; sound effects are silent");
        g_silentReported = true;
    }

    View::setFactory([](const std::string& title) -> std::unique_ptr<View> { return sdl::WindowView::open(title); });
    return true;
}

// Undoes the installation in dependency order: the view, the sound backend and the fonts use SDL,
// so they are let go before SDL_Quit. runApplication calls this on each of its return paths.
void shutdownDesktopPlatform() {
    SceneController& controller = SceneController::instance();
    controller.end();
    controller.setView(nullptr);
    View::setFactory(nullptr);
    SoundEffectPlayer::instance().setBackend(nullptr);
    // Another measurer may have been installed since; only our own is taken out, before the reset
    // below would leave its pointer dangling.
    if (TextMeasurer::installed() == g_measurer.get()) TextMeasurer::install(nullptr);
    g_measurer.reset();
    Device::setLocaleProvider(nullptr);
    sdl::shutdownText();
    IMG_Quit();
    SDL_Quit();
}

// Runs the game until it quits and shuts the platform down. Returns 1 if the launch fails or
// leaves no window view, otherwise 0.
int runApplication(Application& app) {
    SceneController& controller = SceneController::instance();
    if (!app.start()) {
        logError("desktop", "the application did not launch");
        shutdownDesktopPlatform();
        return 1;
    }
    auto* window = dynamic_cast<sdl::WindowView*>(controller.getView());
    if (!window) {
        logError("desktop", "no window to run in (the launch made no window view)");
        shutdownDesktopPlatform();
        return 1;
    }

    // With vsync at about the frame rate, presenting paces the loop; otherwise
    // (no vsync, as under Xvfb, or a faster display) the loop sleeps.
    bool paceByHand = !window->hasVsync();
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window->window(), &mode) == 0 && mode.refresh_rate > 0) {
        const double framesPerSecond = 1.0 / std::max(1e-3, controller.getAnimationInterval());
        // At 60 frames per second the limit is 72 Hz: a 60 Hz display paces the loop through
        // vsync, while on a 144 Hz one vsync alone would run the game loop too often.
        if (mode.refresh_rate > framesPerSecond * 1.2) paceByHand = true;
    } else {
        // With the refresh rate unknown, vsync cannot be relied on for the right pace.
        paceByHand = true;
    }

    sdl::InputRouter input;
    bool background = false;
    bool quit = false;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    // Zero means that no frame has been paced yet; the first one starts the grid.
    Uint64 deadline = 0;

    // Minimising and the system's own background event can both arrive, so the flag lets one
    // notice through. The held touch is cancelled before the application hears of it.
    auto toBackground = [&] {
        if (background) return;
        background = true;
        input.cancel();
        app.onBackground();
    };
    auto toForeground = [&] {
        if (!background) return;
        background = false;
        app.onForeground();
        // Restarts the frame clock, so the time spent away is not counted as part of the next
        // frame.
        last = SDL_GetPerformanceCounter();
    };
    auto handle = [&](const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                quit = true;
                return;
            case SDL_APP_WILLENTERBACKGROUND:
                toBackground();
                return;
            case SDL_APP_DIDENTERFOREGROUND:
                toForeground();
                return;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: quit = true; break;
                    case SDL_WINDOWEVENT_MINIMIZED: toBackground(); break;
                    case SDL_WINDOWEVENT_RESTORED: toForeground(); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: input.cancel(); break;
                    default: break;
                }
                return;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                    quit = true;
                    return;
                }
                break;
            default:
                break;
        }
        // Reached by events that neither quit nor changed the window's state; the router picks out
        // the ones it knows.
        input.handle(e, window->windowSize(), controller.getViewport());
    };

    while (!quit) {
        SDL_Event event;
        // The wait is limited to 200 ms so that the end and close conditions below are still
        // checked when no events come.
        if (!controller.isAnimating()) {
            // Stopped (in the background): nothing to draw, wait for the platform.
            if (SDL_WaitEventTimeout(&event, 200)) handle(event);
        }
        while (!quit && SDL_PollEvent(&event)) handle(event);
        if (quit || window->shouldClose() || controller.isEnded()) break;
        if (!controller.isAnimating()) {
            // Kept current while stopped, so that the first frame after resuming gets a short time
            // step.
            last = SDL_GetPerformanceCounter();
            continue;
        }

        const Uint64 frameStart = SDL_GetPerformanceCounter();
        // After a stall of 3 s the game advances by 0.25 s.
        const double dt = std::min(kMaxFrameSeconds, static_cast<double>(frameStart - last) / frequency);
        last = frameStart;
        controller.step(static_cast<float>(dt));
        // The step can itself end the game; leaving here avoids pacing a frame that no longer
        // matters.
        if (controller.isEnded()) break;

        if (paceByHand) {
            // Frames start on a grid of the interval; a late frame moves the grid.
            const Uint64 interval =
                static_cast<Uint64>(std::max(1e-3, controller.getAnimationInterval()) * frequency);
            // In milliseconds, with an interval of 16 and a deadline of 100: a frame starting at
            // 105 gets 116 and stays on the grid, but one starting at 120 is more than an interval
            // late and gets 136, so lost frames are not made up in a burst.
            deadline = (deadline == 0 || frameStart > deadline + interval) ? frameStart + interval
                                                                             : deadline + interval;
            Uint64 now = SDL_GetPerformanceCounter();
            if (now < deadline) {
                const double ms = static_cast<double>(deadline - now) * 1000.0 / frequency;
                // Sleeps the whole milliseconds and spins through the rest: of 5.7 ms left, 5 are
                // slept. The spin gives a finer end than SDL_Delay, which counts in whole
                // milliseconds.
                if (ms >= 1.0) SDL_Delay(static_cast<Uint32>(ms));
                while (SDL_GetPerformanceCounter() < deadline) {
                }
            }
        }
    }

    shutdownDesktopPlatform();
    return 0;
}

}  // namespace desktop
}  // namespace engine
