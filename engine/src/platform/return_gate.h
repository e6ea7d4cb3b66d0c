#pragma once
// The way back from the background, shared by the window and the page.
//
// A phone's player comes back to a game by a thumb on the screen, and the
// game must not go on before that thumb is there: a run that resumed the
// moment the page showed again lost Tom before the player could tap. So a
// game that comes back stays frozen on its last frame, with a quiet hint
// over it (Config::returnHint), until the first touch, click or key. That
// first press only wakes the game: it reaches neither the game nor a button.
// Then the application's foreground hook runs and frames go on. The
// application's own hooks run as before, only later: the platform decides
// when the game is back.
//
//   away (hidden, minimised)  -> FrameClock::toBackground at once
//   back (shown, restored)    -> waiting: still, with the hint drawn over it
//   the first press           -> swallowed; FrameClock::toForeground
//
// A focus change is neither: a window that loses the focus plays on.

#include <functional>
#include <string>

#include <SDL.h>

#include "engine/application.h"
#include "engine/frame_clock.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "input.h"

namespace engine::platform::backend {

class ReturnGate {
public:
    /// `hint`: what the note over the frozen game says (hintText()).
    ReturnGate(FrameClock& clock, Application& app, sdl::InputRouter& input, std::string hint)
        : _clock(clock), _app(app), _input(input), _hintText(std::move(hint)) {}

    /// The game went to the background (a hidden page, a minimised window):
    /// the held touch is cancelled and the background hook runs.
    void away();
    /// It is in view again: when it was away, it waits for the first press.
    void back();
    /// Whether the game waits for the player after coming back.
    bool isWaiting() const { return _state == State::WAITING; }
    bool isAway() const { return _state == State::AWAY; }

    /// Whether `event` is for the gate alone: every touch, click and key
    /// while the game waits (the first press lets it go on), nothing otherwise.
    bool takes(const SDL_Event& event);
    /// The same for a touch the page saw beside its canvas; true for a press.
    bool takesPress();

    /// Draws the frozen frame with the hint when it is not drawn yet, or when
    /// `again` (the frame changed size, the window was exposed).
    void draw(bool again = false);

    /// Runs each time the game goes on after waiting (a page resumes its sound).
    void onGoingOn(std::function<void()> hook) { _goingOn = std::move(hook); }

    /// What the installed configuration's hint says in the device's language
    /// ("en" stands in for a language it lacks).
    static std::string hintText();

private:
    enum class State { PLAYING, AWAY, WAITING };
    void goOn();
    /// The hint laid out over the visible part of the shown scene.
    Node* hint();

    FrameClock& _clock;
    Application& _app;
    sdl::InputRouter& _input;
    std::string _hintText;
    State _state = State::PLAYING;
    bool _drawn = false;
    RefPtr<Node> _hint;
    std::function<void()> _goingOn;
};

}  // namespace engine::platform::backend
