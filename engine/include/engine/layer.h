#pragma once
// Layers: full-screen nodes that can take touches, and the colour layer.

#include "engine/node.h"

namespace engine {

class Event;
class Touch;

/// A node the size of the design area with overridable touch handlers. The
/// handlers are called only by listeners that the layer (or a subclass) registers.
class Layer : public Node {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static Layer* create();
    bool init() override;

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

protected:
    Layer() = default;
};

/// A layer filled with one colour; the colour's alpha is the node's opacity.
class ColorLayer : public Layer {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static ColorLayer* create(Color4B color);
    static ColorLayer* create(Color4B color, float width, float height);
    /// Sized to the design area.
    virtual bool initWithColor(Color4B color);
    virtual bool initWithColor(Color4B color, float width, float height);

    void draw(Renderer& renderer, const Affine& nodeToWorld, std::uint8_t displayedOpacity) override;

protected:
    ColorLayer() = default;
};

}  // namespace engine
