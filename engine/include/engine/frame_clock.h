#pragma once
// The frame clock that every platform's loop drives: it turns the time of a
// frame into the step of the scene controller, caps a long gap, and stops
// while the application is in the background; and the frame driver, how the
// application wants the loop to turn display frames into steps.

#include <functional>

namespace engine {

class Application;

class FrameClock {
public:
    /// The longest step passed on: after a stall (a debugger stop, a window
    /// being dragged, a slow disk, a throttled tab) the game goes on from
    /// where it was instead of jumping ahead by the whole pause.
    static constexpr double kMaxStepSeconds = 0.25;

    /// One frame at `now` (seconds on any steady clock): steps the scene
    /// controller by the time since the last frame, capped. Nothing runs in
    /// the background or while the controller is stopped; the first frame
    /// after a pause steps by nothing. Returns whether a step ran.
    bool tick(double now);
    /// One frame of a fixed length (replays and tests), capped the same way;
    /// drawn only with `draw`.
    bool tickFixed(double seconds, bool draw = true);

    /// How many frames of exactly `step` seconds are due at `now`: the time
    /// since the last call, with what was left over then (the first call owes
    /// one frame; a long gap counts as the cap; nothing in the background or
    /// while the controller is stopped). The caller steps them with tickFixed.
    int dueFrames(double now, double step);

    /// The application leaves the foreground: its hook runs once and frames stop.
    void toBackground(Application& app);
    /// The application comes back: its hook runs once; the gap is not stepped.
    void toForeground(Application& app);
    bool inBackground() const { return _background; }

    /// Forgets the time of the last frame (the next tick steps by nothing).
    void restart() { _hasLast = false; }

private:
    bool _background = false;
    bool _hasLast = false;
    double _last = 0;
    double _owed = 0;  // seconds not yet stepped, for dueFrames
};

namespace platform {

/// How the loop turns display frames into steps. By default one step per
/// display frame by the time that passed; a driver with `fixedFrames` > 0
/// steps that many frames of `fixedSeconds` each per display frame instead
/// (a replay that must be the same frame for frame on every machine). With
/// `onTheClock`, frames of `fixedSeconds` are stepped as many as the clock
/// has gone on by, whatever the display's pace (a plan made on fixed frames,
/// played at the real speed); `fixedFrames` is then not used.
/// `beforeStep` and `afterStep` run around every step.
struct FrameDriver {
    int fixedFrames = 0;
    double fixedSeconds = 1.0 / 60.0;
    bool onTheClock = false;
    std::function<void()> beforeStep;
    std::function<void()> afterStep;
};
void setFrameDriver(FrameDriver driver);
const FrameDriver& frameDriver();

}  // namespace platform
}  // namespace engine
