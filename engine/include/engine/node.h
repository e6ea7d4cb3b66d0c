#pragma once
// The scene-graph node.
//
// A node's position is where its anchor point sits in its parent; its children
// are placed relative to its own lower-left corner; it scales and rotates
// about its anchor. Children are drawn by local z-order, ties in order of
// insertion. Opacity runs 0..255; a node whose cascading opacity is on
// multiplies its displayed opacity into its children's.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace engine {

class Action;
class PhysicsBody;
class Renderer;
class Scene;

class Node : public Ref {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static Node* create();
    virtual bool init();

    // --- identity -----------------------------------------------------------
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }

    // --- geometry -----------------------------------------------------------
    int getLocalZOrder() const { return _localZOrder; }
    /// Changes the drawing order among siblings; ties keep the order in which
    /// the siblings were added.
    void setLocalZOrder(int z);

    Vec2 getAnchorPoint() const { return _anchorPoint; }
    virtual void setAnchorPoint(Vec2 anchor);
    /// The anchor in points of the node's own space (anchor x content size).
    Vec2 getAnchorPointInPoints() const;

    Vec2 getPosition() const { return _position; }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    virtual void setPosition(Vec2 position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }

    Size getContentSize() const { return _contentSize; }
    virtual void setContentSize(Size size);

    /// The uniform scale (the x scale when the two differ).
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    virtual void setScale(float scale) { setScale(scale, scale); }
    virtual void setScale(float scaleX, float scaleY);

    /// Degrees, positive clockwise on the screen.
    float getRotation() const { return _rotation; }
    virtual void setRotation(float degrees);

    bool isVisible() const { return _visible; }
    virtual void setVisible(bool visible) { _visible = visible; }

    /// Parent space <- node space.
    Affine getNodeToParentTransform() const;
    /// World (the running scene, design points) <- node space.
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    /// The content box in the parent's space (axis-aligned bounds).
    Rect getBoundingBox() const;
    /// Sum of the rotations of this node and its ancestors.
    float getWorldRotation() const;
    /// Product of the scales of this node and its ancestors.
    Vec2 getWorldScale() const;

    // --- opacity and colour -------------------------------------------------
    std::uint8_t getOpacity() const { return _opacity; }
    virtual void setOpacity(std::uint8_t opacity) { _opacity = opacity; }
    /// The opacity the node shows with: its own, times its parent's displayed
    /// opacity when the parent cascades.
    std::uint8_t getDisplayedOpacity() const;
    bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }
    void setCascadeOpacityEnabled(bool enabled) { _cascadeOpacity = enabled; }
    Color3B getColor() const { return _color; }
    virtual void setColor(Color3B color) { _color = color; }

    // --- children -----------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    /// Detaches the child; with cleanup its animations and per-frame callbacks stop.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren();
    /// Children in insertion order (use `getSortedChildren` for drawing order).
    const std::vector<Node*>& getChildren() const { return _children; }
    /// Children in drawing order: local z-order, then order of arrival.
    const std::vector<Node*>& getSortedChildren() const;
    std::size_t getChildrenCount() const { return _children.size(); }
    Node* getChildByTag(int tag) const;
    Node* getParent() const { return _parent; }
    /// The scene this node is in (walks up the parents), or null.
    Scene* getScene() const;

    // --- life in the running scene -----------------------------------------
    /// True from onEnter to onExit: the node is in the running scene.
    bool isRunning() const { return _running; }
    virtual void onEnter();
    virtual void onExit();
    /// Stops the node's animations and per-frame callback, recursively.
    virtual void cleanup();

    // --- animations ---------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    std::size_t getNumberOfRunningActions() const;

    // --- per-frame callback ------------------------------------------------
    /// From now on `update(dt)` runs once per frame while the node is running.
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const { return _updateScheduled; }
    virtual void update(float dt);

    // --- physics ------------------------------------------------------------
    /// Attaches a body, replacing (and removing from its world) any previous one.
    void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* getPhysicsBody() const { return _physicsBody; }

    // --- drawing ------------------------------------------------------------
    /// Draws this node and its children in drawing order.
    virtual void visit(Renderer& renderer, const Affine& parentToWorld, std::uint8_t parentOpacity,
                       bool parentCascades);
    /// Draws the node itself; `nodeToWorld` maps its own space to the world.
    virtual void draw(Renderer& renderer, const Affine& nodeToWorld, std::uint8_t displayedOpacity);

protected:
    Node();
    ~Node() override;

    /// Called whenever position, anchor, size, scale or rotation changes.
    virtual void onTransformChanged() {}

private:
    friend class SceneController;
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);

    int _tag = -1;
    std::string _name;
    int _localZOrder = 0;
    unsigned _orderOfArrival = 0;
    Vec2 _anchorPoint;
    Vec2 _position;
    Size _contentSize;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _rotation = 0.0f;
    float _turnCos = 1.0f, _turnSin = 0.0f;  ///< of _rotation, as a transform turns
    bool _visible = true;
    std::uint8_t _opacity = 255;
    bool _cascadeOpacity = false;
    Color3B _color;
    bool _running = false;
    bool _updateScheduled = false;
    Node* _parent = nullptr;
    std::vector<Node*> _children;
    mutable std::vector<Node*> _sortedChildren;
    mutable bool _sortedDirty = true;
    PhysicsBody* _physicsBody = nullptr;
};

}  // namespace engine
