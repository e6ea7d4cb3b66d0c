/*
 * Gives nodes the size of the design area, and a coloured kind that splits its colour into the
 * node's RGB and opacity. Drawing puts the two together again, with the opacity that the tree has
 * worked out.
 */
#include "engine/layer.h"

#include "engine/renderer.h"
#include "engine/scene_controller.h"

namespace engine {

Layer* Layer::create() {
    Layer* layer = new (std::nothrow) Layer();
    return adoptCreated(layer, layer && layer->init());
}

bool Layer::init() {
    if (!Node::init()) return false;
    // Read once: a later change of the design size does not resize a layer that already exists.
    setContentSize(SceneController::instance().getDesignResolutionSize());
    return true;
}

bool Layer::onTouchBegan(Touch*, Event*) { return false; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}

ColorLayer* ColorLayer::create(Color4B color) {
    ColorLayer* layer = new (std::nothrow) ColorLayer();
    return adoptCreated(layer, layer && layer->initWithColor(color));
}

ColorLayer* ColorLayer::create(Color4B color, float width, float height) {
    ColorLayer* layer = new (std::nothrow) ColorLayer();
    return adoptCreated(layer, layer && layer->initWithColor(color, width, height));
}

bool ColorLayer::initWithColor(Color4B color) {
    const Size design = SceneController::instance().getDesignResolutionSize();
    return initWithColor(color, design.width, design.height);
}

bool ColorLayer::initWithColor(Color4B color, float width, float height) {
    if (!Layer::init()) return false;
    // Must follow Layer::init(), which sets the design size and would overwrite this one.
    setContentSize(Size(width, height));
    setColor(color.rgb());
    // Alpha lives on as the node's opacity, so cascading parents dim it: 128 under a cascading
    // parent shown at 128 draws at 64.
    setOpacity(color.a);
    return true;
}

void ColorLayer::draw(Renderer& renderer, const Affine& nodeToWorld, std::uint8_t displayedOpacity) {
    if (displayedOpacity == 0) return;
    renderer.drawColorRect(nodeToWorld, getContentSize(), Color4B(getColor(), displayedOpacity));
}

}  // namespace engine
