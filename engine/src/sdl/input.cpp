// Input of an SDL window (mouse, fingers, tap keys) as the engine's single
// touch, and the geometry helpers it uses; the same on every SDL platform.

#include "input.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/events.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/scene_controller.h"
#include "engine/widgets.h"
#include "engine/window_input.h"

namespace engine {

namespace {

void collectWidgets(const Node* node, std::vector<const Widget*>& out) {
    if (!node || !node->isVisible()) return;
    if (const auto* widget = dynamic_cast<const Widget*>(node); widget && widget->takesTouches())
        out.push_back(widget);
    for (const Node* child : node->getChildren()) collectWidgets(child, out);
}

}  // namespace

namespace sdl {

bool isConfirmKey(SDL_Keycode key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE; }

bool isTapKey(SDL_Keycode key) { return isConfirmKey(key) || key == SDLK_UP; }

bool InputRouter::handle(const SDL_Event& e, Size windowSize, const Viewport& viewport) {
    auto fromWindow = [&](int x, int y) {
        return desktop::windowToPixel(Vec2(static_cast<float>(x), static_cast<float>(y)), windowSize, viewport);
    };
    auto fromFinger = [&](float x, float y) {
        // Finger positions are fractions of the window.
        return Vec2(x * viewport.frameSize.width, y * viewport.frameSize.height);
    };

    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;  // the finger event carries it
            if (e.button.button != SDL_BUTTON_LEFT || _source != Source::NONE) return true;
            _source = Source::MOUSE;
            began(fromWindow(e.button.x, e.button.y), viewport);
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            if (_source == Source::MOUSE) moved(fromWindow(e.motion.x, e.motion.y), viewport);
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            if (e.button.button != SDL_BUTTON_LEFT || _source != Source::MOUSE) return true;
            _source = Source::NONE;
            ended(fromWindow(e.button.x, e.button.y), viewport);
            return true;
        case SDL_FINGERDOWN:
            if (_source != Source::NONE) return true;
            _source = Source::FINGER;
            _finger = e.tfinger.fingerId;
            began(fromFinger(e.tfinger.x, e.tfinger.y), viewport);
            return true;
        case SDL_FINGERMOTION:
            if (_source == Source::FINGER && e.tfinger.fingerId == _finger)
                moved(fromFinger(e.tfinger.x, e.tfinger.y), viewport);
            return true;
        case SDL_FINGERUP:
            if (_source != Source::FINGER || e.tfinger.fingerId != _finger) return true;
            _source = Source::NONE;
            ended(fromFinger(e.tfinger.x, e.tfinger.y), viewport);
            return true;
        case SDL_KEYDOWN: {
            if (!isTapKey(e.key.keysym.sym)) return false;
            if (e.key.repeat || _source != Source::NONE) return true;
            _source = Source::KEY;
            _key = e.key.keysym.sym;
            const Vec2 p = keyPoint(e.key.keysym.sym, viewport);
            SceneController::instance().queueInput([p] { EventDispatcher::instance().touchBegan(p); });
            _keyPoint = p;
            return true;
        }
        case SDL_KEYUP: {
            if (!isTapKey(e.key.keysym.sym)) return false;
            if (_source != Source::KEY || e.key.keysym.sym != _key) return true;
            _source = Source::NONE;
            const Vec2 p = _keyPoint;
            SceneController::instance().queueInput([p] { EventDispatcher::instance().touchEnded(p); });
            return true;
        }
        default:
            return false;
    }
}

void InputRouter::pageTouch(TouchPhase phase, Vec2 pixel, const Viewport& viewport) {
    switch (phase) {
        case TouchPhase::BEGAN:
            if (_source != Source::NONE) return;
            _source = Source::PAGE;
            began(pixel, viewport);
            return;
        case TouchPhase::MOVED:
            if (_source == Source::PAGE) moved(pixel, viewport);
            return;
        case TouchPhase::ENDED:
            if (_source != Source::PAGE) return;
            _source = Source::NONE;
            ended(pixel, viewport);
            return;
        case TouchPhase::CANCELLED:
            if (_source == Source::PAGE) cancel();
            return;
    }
}

Vec2 InputRouter::touchPoint(Vec2 pixel, const Viewport& viewport, bool begins) {
    const Vec2 p = viewport.pixelToDesign(pixel);
    if (begins) {
        // A touch beside the game's area (beside the column, around a scene
        // kept at the shape it was built for, or beside the page's canvas) is
        // a touch of the game's screen where no widget is, the point the tap
        // keys use; it moves as the finger does from there, so a slide stays
        // a slide. Moved to the nearest edge instead, it would press whatever
        // sits at the edge: the sound button is in the top corner.
        _offset = Vec2();
        if (!viewport.inArea(pixel))
            _offset = desktop::findFreeTapPoint(SceneController::instance().getShownScene(), viewport) - p;
    }
    return p + _offset;
}

void InputRouter::began(Vec2 pixel, const Viewport& viewport) {
    const Vec2 p = touchPoint(pixel, viewport, true);
    SceneController::instance().queueInput([p] { EventDispatcher::instance().touchBegan(p); });
}

void InputRouter::moved(Vec2 pixel, const Viewport& viewport) {
    const Vec2 p = touchPoint(pixel, viewport, false);
    SceneController::instance().queueInput([p] { EventDispatcher::instance().touchMoved(p); });
}

void InputRouter::ended(Vec2 pixel, const Viewport& viewport) {
    const Vec2 p = touchPoint(pixel, viewport, false);
    SceneController::instance().queueInput([p] { EventDispatcher::instance().touchEnded(p); });
}

Vec2 InputRouter::keyPoint(SDL_Keycode key, const Viewport& viewport) {
    Scene* scene = SceneController::instance().getShownScene();
    // With a dialog up, Enter and Space press its button as a tap on it would
    // (its click included); otherwise every tap key taps where no widget is.
    if (isConfirmKey(key)) {
        if (const Widget* button = findKeyPressedWidget(scene)) {
            const Size s = button->getContentSize();
            return button->convertToWorldSpace(Vec2(s.width * 0.5f, s.height * 0.5f));
        }
    }
    return desktop::findFreeTapPoint(scene, viewport);
}

void InputRouter::cancel() {
    if (_source == Source::NONE) return;
    _source = Source::NONE;
    SceneController::instance().queueInput([] { EventDispatcher::instance().touchCancelled(); });
}

}  // namespace sdl

namespace desktop {

Vec2 windowToPixel(Vec2 windowPoint, Size windowSize, const Viewport& viewport) {
    // On high-DPI screens the renderer has more pixels than the window has coordinates.
    const float sx = windowSize.width > 0 ? viewport.frameSize.width / windowSize.width : 1.0f;
    const float sy = windowSize.height > 0 ? viewport.frameSize.height / windowSize.height : 1.0f;
    return Vec2(windowPoint.x * sx, windowPoint.y * sy);
}

Vec2 windowToDesign(Vec2 windowPoint, Size windowSize, const Viewport& viewport) {
    return viewport.pixelToDesign(windowToPixel(windowPoint, windowSize, viewport));
}

Vec2 findFreeTapPoint(const Node* root, const Viewport& viewport) {
    std::vector<const Widget*> widgets;
    collectWidgets(root, widgets);
    // Fractions of the visible area, bottom middle first: where a thumb would tap.
    static const Vec2 candidates[] = {{0.5f, 0.05f},  {0.5f, 0.15f}, {0.15f, 0.05f}, {0.85f, 0.05f},
                                      {0.5f, 0.3f},   {0.15f, 0.3f}, {0.85f, 0.3f},  {0.5f, 0.5f},
                                      {0.15f, 0.5f},  {0.85f, 0.5f}, {0.5f, 0.7f},   {0.05f, 0.95f},
                                      {0.95f, 0.95f}, {0.5f, 0.95f}};
    auto at = [&](Vec2 f) {
        return Vec2(viewport.visibleOrigin.x + viewport.visibleSize.width * f.x,
                    viewport.visibleOrigin.y + viewport.visibleSize.height * f.y);
    };
    for (const Vec2& f : candidates) {
        const Vec2 p = at(f);
        const bool covered = std::any_of(widgets.begin(), widgets.end(), [&](const Widget* w) { return w->hitTest(p); });
        if (!covered) return p;
    }
    return at(candidates[0]);
}

}  // namespace desktop
}  // namespace engine
