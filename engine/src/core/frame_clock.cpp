/*
 * Turns display timestamps into scene steps; none are run or counted while in the background, not
 * animating or ended. tick steps by the time elapsed, tickFixed by a given time, and dueFrames
 * only counts the fixed steps owed, leaving the caller to run them.
 */
#include "engine/frame_clock.h"

#include <algorithm>
#include <utility>

#include "engine/application.h"
#include "engine/scene_controller.h"

namespace engine {

bool FrameClock::tick(double now) {
    SceneController& controller = SceneController::instance();
    if (_background || !controller.isAnimating() || controller.isEnded()) {
        _hasLast = false;
        return false;
    }
    // The first tick after a pause has no earlier time to measure from and steps by 0; the clamp
    // also absorbs a clock that runs backwards.
    const double dt = _hasLast ? std::clamp(now - _last, 0.0, kMaxStepSeconds) : 0.0;
    _last = now;
    _hasLast = true;
    controller.step(static_cast<float>(dt));
    return true;
}

bool FrameClock::tickFixed(double seconds, bool draw) {
    SceneController& controller = SceneController::instance();
    if (_background || !controller.isAnimating() || controller.isEnded()) return false;
    controller.step(static_cast<float>(std::clamp(seconds, 0.0, kMaxStepSeconds)), draw);
    return true;
}

int FrameClock::dueFrames(double now, double step) {
    SceneController& controller = SceneController::instance();
    if (_background || !controller.isAnimating() || controller.isEnded() || !(step > 0)) {
        _hasLast = false;
        return 0;
    }
    // The first call owes one whole step. With a step of 0.02, a call 0.05 later, if within
    // kMaxStepSeconds, yields 2 frames and carries 0.01 over.
    _owed = _hasLast ? _owed + std::clamp(now - _last, 0.0, kMaxStepSeconds) : step;
    _last = now;
    _hasLast = true;
    // A hair of slack, so that a display at exactly the step's pace does not
    // drop a frame to rounding.
    const int frames = static_cast<int>((_owed + step * 0.001) / step);
    // The slack can grant a frame slightly early, which would leave the debt below zero.
    _owed = std::max(0.0, _owed - frames * step);
    return frames;
}

void FrameClock::toBackground(Application& app) {
    if (_background) return;
    _background = true;
    _hasLast = false;
    app.onBackground();
}

void FrameClock::toForeground(Application& app) {
    if (!_background) return;
    _background = false;
    _hasLast = false;
    app.onForeground();
}

namespace platform {

namespace {
FrameDriver& driverSlot() {
    static FrameDriver d;
    return d;
}
}  // namespace

void setFrameDriver(FrameDriver driver) { driverSlot() = std::move(driver); }
const FrameDriver& frameDriver() { return driverSlot(); }

}  // namespace platform
}  // namespace engine
