#pragma once
// User-interface widgets: button, slider and the layout container.

#include <functional>
#include <string>

#include "engine/label.h"
#include "engine/node.h"

namespace engine {

class Touch;
struct SpriteFrame;

/// Touch event types passed to widget handlers.
enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };

/// Base of the touchable widgets. A touch that begins inside the widget's
/// content box while the widget can be seen is claimed and not passed on to
/// nodes behind it. "Seen" means it and all its ancestors are visible and it
/// shows at a displayed opacity above 0: a button that a fading parent holds
/// at nothing, or that is itself at opacity 0, takes no touch, so a finger
/// still tapping to play cannot press a dialog that has not appeared yet.
class Widget : public Node {
public:
    using TouchHandler = std::function<void(Ref* sender, TouchEventType type)>;

    bool init() override;
    void addTouchEventListener(TouchHandler handler) { _handler = std::move(handler); }
    bool isTouchEnabled() const { return _touchEnabled; }
    virtual void setTouchEnabled(bool enabled) { _touchEnabled = enabled; }
    /// True while a claimed touch is held over the widget.
    bool isHighlighted() const { return _highlighted; }
    /// Whether a point of the world lies on the widget.
    bool hitTest(Vec2 worldPoint) const;
    /// Whether a touch beginning on it now could be claimed: touches enabled,
    /// it and its ancestors visible, a displayed opacity above 0.
    bool takesTouches() const;
    /// A widget that the confirm keys (Enter, Space) press, as a tap on its
    /// centre, while it takes touches: a dialog's button. Off by default.
    void setPressedByKeys(bool on) { _pressedByKeys = on; }
    bool isPressedByKeys() const { return _pressedByKeys; }

protected:
    Widget() = default;

    virtual void onPressBegan(Vec2 nodePoint);
    virtual void onPressMoved(Vec2 nodePoint);
    virtual void onPressEnded(Vec2 nodePoint);
    void notify(TouchEventType type);

private:
    TouchHandler _handler;
    bool _touchEnabled = true;
    bool _pressedByKeys = false;
    bool _highlighted = false;
};

/// The widget under `root` that the confirm keys press now: of those marked
/// pressed-by-keys that take touches, the one drawn in front. Null when none.
Widget* findKeyPressedWidget(Node* root);

class Button : public Widget {
public:
    /// Null when the normal picture is not in a loaded sheet.
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static Button* create(const std::string& normalFrame, const std::string& pressedFrame);
    using Widget::init;  // the plain init stays callable beside the one with pictures
    virtual bool init(const std::string& normalFrame, const std::string& pressedFrame);

    /// Replaces the picture; the content size follows the normal picture.
    bool loadTextureNormal(const std::string& frameName);
    bool loadTexturePressed(const std::string& frameName);
    const SpriteFrame* getNormalFrame() const { return _normal; }
    const SpriteFrame* getPressedFrame() const { return _pressed; }

    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    void setTitleColor(Color3B color);
    Color3B getTitleColor() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    /// The label that draws the title (owned by the button, not a child).
    Label* getTitleLabel() const { return _title; }

    void draw(Renderer& renderer, const Affine& nodeToWorld, std::uint8_t displayedOpacity) override;

protected:
    Button() = default;
    ~Button() override;

private:
    void layoutTitle();

    const SpriteFrame* _normal = nullptr;
    const SpriteFrame* _pressed = nullptr;
    Label* _title = nullptr;
};

/// A horizontal bar that shows an integer value from 0 to a maximum.
class Slider : public Widget {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static Slider* create();
    bool init() override;

    /// The bar's picture sets the content size.
    bool loadBarTexture(const std::string& frameName);
    bool loadProgressBarTexture(const std::string& frameName);
    bool loadThumbTexture(const std::string& frameName);
    const SpriteFrame* getBarFrame() const { return _bar; }
    const SpriteFrame* getProgressFrame() const { return _progress; }
    const SpriteFrame* getThumbFrame() const { return _thumb; }

    int getMaximum() const { return _maximum; }
    /// A negative maximum counts as 0; the value is clamped again.
    void setMaximum(int maximum);
    int getValue() const { return _value; }
    /// Kept within 0..maximum.
    void setValue(int value);
    /// value / maximum, 0 when the maximum is 0.
    float getFraction() const;

    void draw(Renderer& renderer, const Affine& nodeToWorld, std::uint8_t displayedOpacity) override;

protected:
    Slider() = default;
    void onPressBegan(Vec2 nodePoint) override;
    void onPressMoved(Vec2 nodePoint) override;

private:
    void setValueFromPoint(Vec2 nodePoint);

    const SpriteFrame* _bar = nullptr;
    const SpriteFrame* _progress = nullptr;
    const SpriteFrame* _thumb = nullptr;
    int _maximum = 100;
    int _value = 0;
};

/// How a container places its children. The game uses the absolute mode only.
enum class LayoutType { ABSOLUTE = 0 };

/// A container of child nodes. In absolute mode the children keep the
/// positions they are given; it draws no background and clips nothing.
class LayoutContainer : public Node {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static LayoutContainer* create();
    bool init() override;
    LayoutType getLayoutType() const { return _layoutType; }
    void setLayoutType(LayoutType type) { _layoutType = type; }
    bool isClippingEnabled() const { return false; }

protected:
    LayoutContainer() = default;

private:
    LayoutType _layoutType = LayoutType::ABSOLUTE;
};

}  // namespace engine
