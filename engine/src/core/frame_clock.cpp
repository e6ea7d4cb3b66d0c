#include "engine/frame_clock.h"

#include <algorithm>

#include "engine/application.h"
#include "engine/scene_controller.h"

namespace engine {

bool FrameClock::tick(double now) {
    SceneController& controller = SceneController::instance();
    if (_background || !controller.isAnimating() || controller.isEnded()) {
        _hasLast = false;
        return false;
    }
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

}  // namespace engine
