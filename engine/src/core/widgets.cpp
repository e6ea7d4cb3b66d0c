/*
 * Implements touch controls on top of the scene graph: a base widget that turns raw touches into
 * press events, a button, a slider and a plain container. The base registers one touch listener in
 * init; its callbacks convert the touch to the widget's own coordinates, run an overridable press
 * hook and then report to the user's handler. Button and Slider look their pictures up by name in
 * the shared SpriteFrameCache, take their touch area from the main picture's size and choose at
 * draw time what to show from the highlight or the value.
 */
#include "engine/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/events.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/sprite.h"

namespace engine {

// --- Widget -------------------------------------------------------------------------

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    TouchListener* listener = TouchListener::create();
    if (!listener) return false;
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event*) {
        if (!takesTouches() || !hitTest(touch->getLocation())) return false;
        // The hook or the handler may drop the last other reference to this widget, so it is held
        // until the callback returns.
        RefPtr<Widget> keep(this);
        _highlighted = true;
        // The hook runs before the handler, so a handler on a Slider already reads the value this
        // touch has set.
        onPressBegan(convertToNodeSpace(touch->getLocation()));
        notify(TouchEventType::BEGAN);
        return true;
    };
    listener->onTouchMoved = [this](Touch* touch, Event*) {
        RefPtr<Widget> keep(this);
        // The highlight follows the finger off the widget and back on, but moves are passed on
        // either way; a slider drag therefore continues outside the bar.
        _highlighted = hitTest(touch->getLocation());
        onPressMoved(convertToNodeSpace(touch->getLocation()));
        notify(TouchEventType::MOVED);
    };
    listener->onTouchEnded = [this](Touch* touch, Event*) {
        RefPtr<Widget> keep(this);
        const bool over = hitTest(touch->getLocation());
        _highlighted = false;
        // A release off the widget reports CANCELED and skips onPressEnded, so ENDED always means
        // the finger was lifted over it.
        if (over) {
            onPressEnded(convertToNodeSpace(touch->getLocation()));
            notify(TouchEventType::ENDED);
        } else {
            notify(TouchEventType::CANCELED);
        }
    };
    listener->onTouchCancelled = [this](Touch*, Event*) {
        RefPtr<Widget> keep(this);
        _highlighted = false;
        notify(TouchEventType::CANCELED);
    };
    // The dispatcher holds the listener and drops it with this node.
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// Visibility has to be checked up the whole parent chain, since a hidden ancestor leaves this
// node's own flag set. The listener asks this only when a touch begins, so hiding a widget does
// not by itself stop a press under way.
bool Widget::takesTouches() const {
    if (!_touchEnabled || !isVisible() || getDisplayedOpacity() == 0) return false;
    for (const Node* p = getParent(); p; p = p->getParent())
        if (!p->isVisible()) return false;
    return true;
}

Widget* findKeyPressedWidget(Node* root) {
    if (!root || !root->isVisible()) return nullptr;
    // Children drawn later are in front: the last in drawing order wins.
    Widget* found = nullptr;
    auto* widget = dynamic_cast<Widget*>(root);
    if (widget && widget->isPressedByKeys() && widget->takesTouches()) found = widget;
    // Any match below replaces the node's own, so a pressed child wins over its pressed parent.
    for (Node* child : root->getSortedChildren())
        if (Widget* w = findKeyPressedWidget(child)) found = w;
    return found;
}

// Moves the point into node space instead of the box into world space, so rotation and scale need
// no special handling. The edges count as inside.
bool Widget::hitTest(Vec2 worldPoint) const {
    // A widget scaled to nothing covers no point.
    const Affine toWorld = getNodeToWorldTransform();
    if (!toWorld.isInvertible()) return false;
    const Vec2 p = toWorld.inverted().apply(worldPoint);
    const Size s = getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

void Widget::onPressBegan(Vec2) {}
void Widget::onPressMoved(Vec2) {}
void Widget::onPressEnded(Vec2) {}

void Widget::notify(TouchEventType type) {
    if (_handler) {
        TouchHandler handler = _handler;  // the handler may replace itself
        handler(this, type);
    }
}

// --- Button ---------------------------------------------------------------------------

Button* Button::create(const std::string& normalFrame, const std::string& pressedFrame) {
    Button* button = new (std::nothrow) Button();
    return adoptCreated(button, button && button->init(normalFrame, pressedFrame));
}

// The label is made before the normal picture is loaded, because that load ends in layoutTitle,
// which skips a missing title. A missing normal picture fails the button; a missing pressed one is
// only logged.
bool Button::init(const std::string& normalFrame, const std::string& pressedFrame) {
    if (!Widget::init()) return false;
    _title = Label::createWithSystemFont("", 14.0f);
    if (!_title) return false;
    // The label is not added as a child: the button holds its own reference, released in the
    // destructor, and draws it by hand.
    _title->retain();
    _title->setAnchorPoint(Vec2(0.5f, 0.5f));
    if (!loadTextureNormal(normalFrame)) return false;
    if (!pressedFrame.empty()) loadTexturePressed(pressedFrame);
    return true;
}

Button::~Button() {
    if (_title) _title->release();
}

// On an unknown name the old picture and size stay as they were.
bool Button::loadTextureNormal(const std::string& frameName) {
    const SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(frameName);
    if (!frame) {
        logError("widgets", "button picture not found: " + frameName);
        return false;
    }
    _normal = frame;
    setContentSize(frameSizeInPoints(*frame));
    layoutTitle();
    return true;
}

bool Button::loadTexturePressed(const std::string& frameName) {
    const SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(frameName);
    if (!frame) {
        logError("widgets", "button picture not found: " + frameName);
        return false;
    }
    // The content size is left alone, so the touch area does not change while the button is
    // pressed.
    _pressed = frame;
    return true;
}

void Button::layoutTitle() {
    if (_title) _title->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
}

void Button::setTitleText(const std::string& text) { _title->setString(text); }
const std::string& Button::getTitleText() const { return _title->getString(); }
void Button::setTitleColor(Color3B color) { _title->setTextColor(Color4B(color, 255)); }
Color3B Button::getTitleColor() const { return _title->getTextColor().rgb(); }
void Button::setTitleFontSize(float size) { _title->setSystemFontSize(size); }
float Button::getTitleFontSize() const { return _title->getSystemFontSize(); }

void Button::draw(Renderer& renderer, const Affine& nodeToWorld, std::uint8_t displayedOpacity) {
    // Without a pressed picture the normal one serves for both states.
    const SpriteFrame* frame = isHighlighted() && _pressed ? _pressed : _normal;
    if (frame) {
        // A pressed picture of another size is drawn centred on the button.
        const Size size = frameSizeInPoints(*frame);
        const Affine at = nodeToWorld * Affine::translation((getContentSize().width - size.width) * 0.5f,
                                                            (getContentSize().height - size.height) * 0.5f);
        renderer.drawSpriteFrame(at, *frame, Color4B(getColor(), displayedOpacity));
    }
    if (!_title->getString().empty()) _title->visit(renderer, nodeToWorld, displayedOpacity, true);
}

// --- Slider ---------------------------------------------------------------------------

Slider* Slider::create() {
    Slider* slider = new (std::nothrow) Slider();
    return adoptCreated(slider, slider && slider->init());
}

bool Slider::init() { return Widget::init(); }

namespace {
const SpriteFrame* findFrame(const std::string& name, const char* what) {
    const SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(name);
    if (!frame) logError("widgets", std::string("slider ") + what + " picture not found: " + name);
    return frame;
}
}  // namespace

// The bar alone sets the content size, and with it the touch area and the width that
// setValueFromPoint measures against.
bool Slider::loadBarTexture(const std::string& frameName) {
    const SpriteFrame* frame = findFrame(frameName, "bar");
    if (!frame) return false;
    _bar = frame;
    setContentSize(frameSizeInPoints(*frame));
    return true;
}

bool Slider::loadProgressBarTexture(const std::string& frameName) {
    const SpriteFrame* frame = findFrame(frameName, "progress");
    if (!frame) return false;
    _progress = frame;
    return true;
}

bool Slider::loadThumbTexture(const std::string& frameName) {
    const SpriteFrame* frame = findFrame(frameName, "thumb");
    if (!frame) return false;
    _thumb = frame;
    return true;
}

// The limit is stored first so that setValue clamps against it: with value 80, lowering the
// maximum to 50 leaves 50. Keeping it at zero or above also keeps the clamp's range valid.
void Slider::setMaximum(int maximum) {
    _maximum = std::max(0, maximum);
    setValue(_value);
}

void Slider::setValue(int value) { _value = std::clamp(value, 0, _maximum); }

float Slider::getFraction() const {
    return _maximum > 0 ? static_cast<float>(_value) / static_cast<float>(_maximum) : 0.0f;
}

void Slider::onPressBegan(Vec2 nodePoint) { setValueFromPoint(nodePoint); }
void Slider::onPressMoved(Vec2 nodePoint) { setValueFromPoint(nodePoint); }

// Rounds to the nearest step, halves upwards: x = 50 on a bar 200 wide with maximum 10 gives 0.25,
// then 2.5, then 3. Points past either end clamp to 0 or the maximum, and a bar without width is
// left alone to avoid dividing by zero.
void Slider::setValueFromPoint(Vec2 nodePoint) {
    const float width = getContentSize().width;
    if (width <= 0) return;
    const float fraction = std::clamp(nodePoint.x / width, 0.0f, 1.0f);
    setValue(static_cast<int>(std::lround(fraction * static_cast<float>(_maximum))));
}

void Slider::draw(Renderer& renderer, const Affine& nodeToWorld, std::uint8_t displayedOpacity) {
    const Color4B tint(getColor(), displayedOpacity);
    const Size size = getContentSize();
    if (_bar) renderer.drawSpriteFrame(nodeToWorld, *_bar, tint);
    const float fraction = getFraction();
    if (_progress && fraction > 0.0f) {
        const Size p = frameSizeInPoints(*_progress);
        // The progress part starts at the bar's left end, centred on it vertically.
        const Affine at = nodeToWorld * Affine::translation(0.0f, (size.height - p.height) * 0.5f);
        // The rectangle spans only the filled share: a part 200 wide at fraction 0.25 gets a width
        // of 50.
        renderer.drawSpriteFrame(at, *_progress, tint, Rect(0, 0, p.width * fraction, p.height));
    }
    if (_thumb) {
        const Size t = frameSizeInPoints(*_thumb);
        // Puts the thumb's centre at the end of the filled share: bar 200, thumb 20 and fraction
        // 0.25 give a left edge of 40. At 0 and 1 half the thumb hangs over the bar's end.
        const Affine at = nodeToWorld * Affine::translation(size.width * fraction - t.width * 0.5f,
                                                            (size.height - t.height) * 0.5f);
        renderer.drawSpriteFrame(at, *_thumb, tint);
    }
}

// --- LayoutContainer ---------------------------------------------------------------------

LayoutContainer* LayoutContainer::create() {
    LayoutContainer* layout = new (std::nothrow) LayoutContainer();
    return adoptCreated(layout, layout && layout->init());
}

// Goes straight to Node::init, so no touch listener is registered here, unlike for the widgets
// above.
bool LayoutContainer::init() { return Node::init(); }

}  // namespace engine
