#include "return_gate.h"

#include "engine/device.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/platform.h"
#include "engine/scene_controller.h"

namespace engine::platform::backend {

namespace {

/// The hint's veil: enough to say "not running", light enough that the frozen
/// frame reads through it (a dialog's backdrop is darker).
constexpr Color4B kVeil{0, 0, 0, 96};
constexpr float kFontSize = 26.0f;  ///< points
/// Where the hint sits: a fifth of the visible height above its bottom, clear
/// of the dialogs' panels in the middle and of the heads-up display above.
constexpr float kHeightFraction = 0.2f;

}  // namespace

std::string ReturnGate::hintText() {
    const auto& texts = config().returnHint;
    if (const auto it = texts.find(Device::getLanguageCode()); it != texts.end()) return it->second;
    if (const auto it = texts.find("en"); it != texts.end()) return it->second;
    return texts.empty() ? std::string() : texts.begin()->second;
}

void ReturnGate::away() {
    if (_state == State::PLAYING) {
        _input.cancel();
        _clock.toBackground(_app);
    }
    _state = State::AWAY;
    _drawn = false;
    SceneController::instance().setOverlay(nullptr);
}

void ReturnGate::back() {
    if (_state != State::AWAY) return;
    _state = State::WAITING;
    _drawn = false;
}

bool ReturnGate::takes(const SDL_Event& e) {
    if (_state != State::WAITING) return false;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // A finger's own event follows its mouse twin: that one wakes the game.
            if (e.button.which != SDL_TOUCH_MOUSEID) goOn();
            return true;
        case SDL_FINGERDOWN:
            goOn();
            return true;
        case SDL_KEYDOWN:
            if (!e.key.repeat) goOn();
            return true;
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return true;
        default:
            return false;
    }
}

bool ReturnGate::takesPress() {
    if (_state != State::WAITING) return false;
    goOn();
    return true;
}

void ReturnGate::goOn() {
    _state = State::PLAYING;
    _drawn = false;
    SceneController::instance().setOverlay(nullptr);
    // The press that woke the game ends later, as a release that no router
    // holds a touch for: it reaches nothing.
    if (_goingOn) _goingOn();
    _clock.toForeground(_app);
}

void ReturnGate::draw(bool again) {
    if (_state != State::WAITING || (_drawn && !again)) return;
    SceneController& controller = SceneController::instance();
    controller.setOverlay(hint());
    controller.drawStill();
    _drawn = true;
}

Node* ReturnGate::hint() {
    if (!_hint) {
        Node* root = Node::create();
        root->addChild(ColorLayer::create(kVeil), 0, 1);
        Label* label = Label::createWithSystemFont(_hintText, kFontSize);
        label->setTextColor(Color4B(255, 255, 255, 255));
        label->enableOutline(Color4B(0, 0, 0, 160), 1.5f);
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        root->addChild(label, 1, 2);
        _hint = root;
    }
    // Over the part of the design plane that is drawn now, whatever the frame
    // did while the game was away.
    const Viewport viewport = SceneController::instance().getViewport();
    Node* veil = _hint->getChildByTag(1);
    veil->setPosition(viewport.visibleOrigin);
    veil->setContentSize(viewport.visibleSize);
    _hint->getChildByTag(2)->setPosition(viewport.visibleOrigin.x + viewport.visibleSize.width * 0.5f,
                                         viewport.visibleOrigin.y + viewport.visibleSize.height * kHeightFraction);
    return _hint.get();
}

}  // namespace engine::platform::backend
