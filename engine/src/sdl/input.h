#pragma once
// Mouse, finger and key events of the window as the engine's single touch.

#include <SDL.h>

#include "engine/math.h"
#include "engine/view.h"

namespace engine::sdl {

/// Turns SDL input events into touches in design points, queued with
/// SceneController::queueInput so that they reach the game in the input phase
/// of the next frame. One touch at a time: while the mouse, a finger or a tap
/// key holds the touch, the others are ignored.
class InputRouter {
public:
    /// `windowSize` in screen coordinates (mouse events), `viewport` in output
    /// pixels. Returns whether the event was input this router handles.
    bool handle(const SDL_Event& event, Size windowSize, const Viewport& viewport);
    /// Cancels a held touch (focus lost, app to the background).
    void cancel();
    bool isHeld() const { return _source != Source::NONE; }

private:
    enum class Source { NONE, MOUSE, FINGER, KEY };
    Source _source = Source::NONE;
    SDL_FingerID _finger = 0;
    SDL_Keycode _key = SDLK_UNKNOWN;
    Vec2 _keyPoint;
};

/// Space and the Up arrow tap.
bool isTapKey(SDL_Keycode key);

}  // namespace engine::sdl
