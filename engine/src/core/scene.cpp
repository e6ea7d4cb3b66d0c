/*
 * Builds root nodes of the design size, with a physics world if wanted, and fades from one scene
 * to another. The fade holds references to both scenes without making them its children.
 * advanceTransition() moves its clock, swaps the scenes at half time and returns true at the end;
 * visit() draws the scene now showing and then a coloured sheet over it.
 */
#include "engine/scene.h"

#include <algorithm>

#include "engine/physics.h"
#include "engine/renderer.h"
#include "engine/scene_controller.h"

namespace engine {

Scene::Scene() = default;

Scene::~Scene() {
    // Children go first, so their bodies leave the world while it still exists.
    removeAllChildren();
    _physicsWorld.reset();
}

Scene* Scene::create() {
    Scene* scene = new (std::nothrow) Scene();
    return adoptCreated(scene, scene && scene->init());
}

Scene* Scene::createWithPhysics() {
    Scene* scene = new (std::nothrow) Scene();
    return adoptCreated(scene, scene && scene->initWithPhysics());
}

bool Scene::init() {
    if (!Node::init()) return false;
    const SceneController& controller = SceneController::instance();
    setContentSize(controller.getDesignResolutionSize());
    // Remembers the area the layout was made for, so that getViewport() can go on showing it if
    // the window changes shape.
    if (controller.getView()) _builtFor = Rect(controller.getVisibleOrigin(), controller.getVisibleSize());
    return true;
}

bool Scene::initWithPhysics() {
    if (!init()) return false;
    _physicsWorld = std::make_unique<PhysicsWorld>(this);
    return true;
}

// --- TransitionFade ---------------------------------------------------------------

TransitionFade* TransitionFade::create(float duration, Scene* incoming, Color3B color) {
    auto* t = new (std::nothrow) TransitionFade();
    return adoptCreated(t, t && t->initTransition(duration, incoming, color));
}

bool TransitionFade::initTransition(float duration, Scene* incoming, Color3B color) {
    if (!incoming || !Scene::init()) return false;
    // With a duration of 0, the first advance both swaps and finishes.
    _duration = std::max(0.0f, duration);
    _color = color;
    _in = incoming;
    _in->retain();
    return true;
}

TransitionFade::~TransitionFade() {
    // Still set only if the fade ends before the swap; the old scene then has to leave here.
    if (_out) {
        if (_out->isRunning()) _out->onExit();
        _out->cleanup();
        _out->release();
    }
    if (_in) _in->release();
}

void TransitionFade::leave(Scene* staying) {
    for (Scene* scene : {_out, _in}) {
        // The running test also covers a fade from a scene to itself, which must leave once.
        if (!scene || scene == staying || !scene->isRunning()) continue;
        scene->onExit();
        scene->cleanup();
    }
    // Otherwise the destructor would clean up the old scene again.
    setOutgoing(nullptr);
}

void TransitionFade::setOutgoing(Scene* out) {
    // Retained before the release below, so that setting the same scene again cannot destroy it.
    if (out) out->retain();
    if (_out) _out->release();
    _out = out;
}

Scene* TransitionFade::getShownScene() const { return _swapped ? _in : _out; }

std::uint8_t TransitionFade::getOverlayOpacity() const {
    // Also keeps the divisions by half below from dividing by zero.
    if (_duration <= 0.0f) return 0;
    const double half = _duration * 0.5;
    // Rises to 255 at half time and falls again: over 2 seconds, both 0.5 and 1.5 give 128.
    const double t = _swapped ? 1.0 - std::clamp((_elapsed - half) / half, 0.0, 1.0)
                              : std::clamp(_elapsed / half, 0.0, 1.0);
    return static_cast<std::uint8_t>(t * 255.0 + 0.5);
}

bool TransitionFade::advanceTransition(float dt) {
    if (_finished) return true;
    _elapsed += dt;
    // The small margin makes up for rounding in the summed frame times, which could otherwise
    // delay the swap by a frame.
    if (!_swapped && _elapsed + 1e-6 >= _duration * 0.5) {
        // The old scene leaves at the darkest point; the new one comes in. A
        // fade from a scene to itself leaves it running as it is.
        if (_out) {
            Scene* out = _out;
            // Cleared before the handlers run; the local pointer now carries the reference.
            _out = nullptr;
            if (out != _in) {
                if (out->isRunning()) out->onExit();
                out->cleanup();
            }
            out->release();
        }
        // Set first, so that the enter handler already finds the new scene as the one showing.
        _swapped = true;
        if (!_in->isRunning()) _in->onEnter();
    }
    if (_elapsed + 1e-6 >= _duration) _finished = true;
    return _finished;
}

void TransitionFade::visit(Renderer& renderer, const Affine& parentToWorld, std::uint8_t parentOpacity,
                           bool parentCascades) {
    if (Scene* shown = getShownScene()) shown->visit(renderer, parentToWorld, parentOpacity, parentCascades);
    const std::uint8_t alpha = getOverlayOpacity();
    if (alpha == 0) return;
    // Over what is drawn now: the shown scene's part of the design plane.
    const Viewport viewport = SceneController::instance().getViewport();
    const Vec2 origin = viewport.visibleOrigin;
    renderer.drawColorRect(parentToWorld * Affine::translation(origin.x, origin.y), viewport.visibleSize,
                           Color4B(_color, alpha));
}

}  // namespace engine
