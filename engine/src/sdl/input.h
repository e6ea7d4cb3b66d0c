#pragma once
// Mouse, finger and key events of the window as the engine's single touch.

#include <SDL.h>

#include "engine/math.h"
#include "engine/view.h"

namespace engine::sdl {

enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };

/// Turns SDL input events into touches in design points, queued with
/// SceneController::queueInput so that they reach the game in the input phase
/// of the next frame. One touch at a time: while the mouse, a finger, a tap
/// key or a touch of the page holds the touch, the others are ignored. A
/// touch that begins outside the viewport's area is a touch of the game at a
/// point that no widget covers (see touchPoint).
class InputRouter {
public:
    /// `windowSize` in screen coordinates (mouse events), `viewport` in output
    /// pixels. Returns whether the event was input this router handles.
    bool handle(const SDL_Event& event, Size windowSize, const Viewport& viewport);
    /// A touch or click that the page saw outside its canvas (beside the
    /// column), at `pixel` of the frame, which lies outside it.
    void pageTouch(TouchPhase phase, Vec2 pixel, const Viewport& viewport);
    /// Cancels a held touch (focus lost, app to the background).
    void cancel();
    bool isHeld() const { return _source != Source::NONE; }

private:
    /// Where a tap key's touch lands: on the widget the confirm keys press, or on a free point.
    static Vec2 keyPoint(SDL_Keycode key, const Viewport& viewport);
    /// The design point of a touch at `pixel`; a touch that begins outside the
    /// area is moved, for as long as it lasts, to a free point.
    Vec2 touchPoint(Vec2 pixel, const Viewport& viewport, bool begins);
    void began(Vec2 pixel, const Viewport& viewport);
    void moved(Vec2 pixel, const Viewport& viewport);
    void ended(Vec2 pixel, const Viewport& viewport);

    enum class Source { NONE, MOUSE, FINGER, KEY, PAGE };
    Source _source = Source::NONE;
    SDL_FingerID _finger = 0;
    SDL_Keycode _key = SDLK_UNKNOWN;
    Vec2 _keyPoint;
    Vec2 _offset;  ///< design points added to the touch held now
};

/// Enter (either one) and Space: they press a dialog's button while one is
/// up (Widget::setPressedByKeys) and tap like the Up arrow otherwise.
bool isConfirmKey(SDL_Keycode key);
/// The confirm keys and the Up arrow tap.
bool isTapKey(SDL_Keycode key);

}  // namespace engine::sdl
