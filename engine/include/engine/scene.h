#pragma once
// Scenes and the fade transition between them.

#include <memory>
#include <optional>

#include "engine/node.h"

namespace engine {

class PhysicsWorld;

/// The root of a scene graph, the size of the design area.
class Scene : public Node {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static Scene* create();
    /// A scene that owns a physics world; autoreleased as create's.
    static Scene* createWithPhysics();
    bool init() override;
    virtual bool initWithPhysics();

    /// Null for a scene without physics.
    PhysicsWorld* getPhysicsWorld() const { return _physicsWorld.get(); }
    /// Transitions report the scene that is shown underneath.
    virtual bool isTransition() const { return false; }

    /// The part of the design plane that was visible when the scene was made
    /// (SceneController::getVisibleOrigin and getVisibleSize then); none for
    /// a scene made before there was a view. What a scene builds is placed
    /// by those corners, so the scene goes on showing that part, whatever
    /// the frame does later (SceneController::getViewport).
    const std::optional<Rect>& getBuiltForArea() const { return _builtFor; }

protected:
    Scene();
    ~Scene() override;

private:
    std::unique_ptr<PhysicsWorld> _physicsWorld;
    std::optional<Rect> _builtFor;
};

/// Replaces one scene by another through a colour: for the first half of the
/// duration the old scene fades to the colour, for the second half the colour
/// fades to the new scene. The old scene leaves (its exit handlers run) at the
/// halfway point, when the new one enters; touches are off throughout.
class TransitionFade : public Scene {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static TransitionFade* create(float duration, Scene* incoming, Color3B color);
    bool isTransition() const override { return true; }

    Scene* getIncomingScene() const { return _in; }
    Scene* getOutgoingScene() const { return _out; }
    float getDuration() const { return _duration; }
    float getElapsed() const { return static_cast<float>(_elapsed); }
    /// The colour's opacity over the scene now: 0 -> 255 -> 0.
    std::uint8_t getOverlayOpacity() const;
    /// The scene shown now: the old one in the first half, then the new one.
    Scene* getShownScene() const;
    bool isFinished() const { return _finished; }

    void visit(Renderer& renderer, const Affine& parentToWorld, std::uint8_t parentOpacity,
               bool parentCascades) override;

protected:
    TransitionFade() = default;
    ~TransitionFade() override;

private:
    friend class SceneController;
    bool initTransition(float duration, Scene* incoming, Color3B color);
    /// The fade is cut short: whatever of its two scenes has entered leaves
    /// (exit handlers, clean-up), except `staying`, which goes on running.
    void leave(Scene* staying);
    /// Advances by dt; returns true once the transition is over.
    bool advanceTransition(float dt);
    void setOutgoing(Scene* out);

    Scene* _in = nullptr;   // retained
    Scene* _out = nullptr;  // retained until the halfway point
    float _duration = 0.0f;
    double _elapsed = 0.0;  // summed frame times: double keeps 2.1 s at 126 frames
    Color3B _color;
    bool _swapped = false;
    bool _finished = false;
};

}  // namespace engine
