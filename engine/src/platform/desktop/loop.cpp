// The desktop loop: a window of its own that the player may resize, a
// blocking frame loop paced by vsync or by hand, minimise as background and
// the way back through the return gate, Escape or closing the window quits.

#include <algorithm>

#include <SDL.h>

#include "engine/fonts.h"
#include "engine/frame_clock.h"
#include "engine/log.h"
#include "engine/scene_controller.h"
#include "engine/window_input.h"
#include "input.h"
#include "platform_backend.h"
#include "return_gate.h"
#include "system.h"
#include "window_view.h"

namespace engine::platform::backend {

bool start(const Config& config) {
    // A game in a window: leave the desktop's compositor on (SDL would turn it off).
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (!sdl::startSystem(config.app)) return false;
    platform::installTextMeasurer();
    // The window's title and shape as this config gives them.
    View::setFactory([windowTitle = config.windowTitle,
                      design = config.designSize](const std::string& title) -> std::unique_ptr<View> {
        return sdl::WindowView::open(
            title.empty() ? windowTitle : title,
            [design] { return desktop::chooseWindowSize(sdl::usableDisplaySize(), design); }, SDL_WINDOW_RESIZABLE);
    });
    return true;
}

void stop() { sdl::stopSystem(); }

int drive(Application& app) {
    SceneController& controller = SceneController::instance();
    if (!app.start()) {
        logError("desktop", "the application did not launch");
        platform::shutdown();
        return 1;
    }
    auto* window = dynamic_cast<sdl::WindowView*>(controller.getView());
    if (!window) {
        logError("desktop", "no window to run in (the launch made no window view)");
        platform::shutdown();
        return 1;
    }

    // With vsync at about the frame rate, presenting paces the loop; otherwise
    // (no vsync, as under Xvfb, or a faster display) the loop sleeps.
    bool paceByHand = !window->hasVsync();
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window->window(), &mode) == 0 && mode.refresh_rate > 0) {
        const double framesPerSecond = 1.0 / std::max(1e-3, controller.getAnimationInterval());
        if (mode.refresh_rate > framesPerSecond * 1.2) paceByHand = true;
    } else {
        paceByHand = true;
    }

    sdl::InputRouter input;
    FrameClock clock;
    ReturnGate gate(clock, app, input, ReturnGate::hintText());
    bool quit = false;
    bool drawnOnce = false;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 deadline = 0;

    auto handle = [&](const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                quit = true;
                return;
            case SDL_APP_WILLENTERBACKGROUND:
                gate.away();
                return;
            case SDL_APP_DIDENTERFOREGROUND:
                gate.back();
                return;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: quit = true; break;
                    case SDL_WINDOWEVENT_MINIMIZED: gate.away(); break;
                    // Also sent when a maximised window is made smaller: the
                    // gate waits only when the game was away.
                    case SDL_WINDOWEVENT_RESTORED: gate.back(); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: input.cancel(); break;
                    // A frozen game is drawn again, in the window's new shape.
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_EXPOSED: gate.draw(true); break;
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
        if (gate.takes(e)) return;
        input.handle(e, window->windowSize(), controller.getViewport());
    };

    while (!quit) {
        SDL_Event event;
        if (!controller.isAnimating()) {
            // Stopped (in the background): nothing to draw, wait for the platform.
            if (SDL_WaitEventTimeout(&event, 200)) handle(event);
        }
        while (!quit && SDL_PollEvent(&event)) handle(event);
        if (quit || window->shouldClose() || controller.isEnded()) break;
        gate.draw();

        const Uint64 frameStart = SDL_GetPerformanceCounter();
        if (!stepFrames(clock, static_cast<double>(frameStart) / frequency)) {
            // Frames kept to the clock and none due yet: wait a little rather than spin.
            if (frameDriver().onTheClock && controller.isAnimating()) SDL_Delay(1);
            continue;
        }
        if (!drawnOnce) {
            // The sign that the launch went through, for whoever starts the game from a script.
            drawnOnce = true;
            logDebug("desktop", "first frame drawn");
        }
        if (controller.isEnded()) break;

        if (paceByHand) {
            // Frames start on a grid of the interval; a late frame moves the grid.
            const Uint64 interval =
                static_cast<Uint64>(std::max(1e-3, controller.getAnimationInterval()) * frequency);
            deadline = (deadline == 0 || frameStart > deadline + interval) ? frameStart + interval
                                                                             : deadline + interval;
            Uint64 now = SDL_GetPerformanceCounter();
            if (now < deadline) {
                const double ms = static_cast<double>(deadline - now) * 1000.0 / frequency;
                if (ms >= 1.0) SDL_Delay(static_cast<Uint32>(ms));
                while (SDL_GetPerformanceCounter() < deadline) {
                }
            }
        }
    }

    // A game that stopped because it could not go on has said why; its
    // caller (a launcher, a script) learns it from the exit code too.
    const int code = controller.getFailure().empty() ? 0 : 1;
    platform::shutdown();
    return code;
}

}  // namespace engine::platform::backend
