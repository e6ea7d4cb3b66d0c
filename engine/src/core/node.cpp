/*
 * Keeps a tree in which each parent holds a reference to its children, and passes running state,
 * transforms and opacity down it. Children come in through insertChild() and are taken out through
 * detachChild(), which call the enter and exit handlers when the nodes are running. Leaving the
 * scene and cleaning up are separate steps: onExit() takes bodies out of the physics world, while
 * cleanup() stops actions and per-frame callbacks. Drawing walks a sorted copy of the children
 * that is rebuilt only after a change.
 */
#include "engine/node.h"

#include <algorithm>
#include <cassert>

#include "engine/action.h"
#include "engine/events.h"
#include "engine/physics.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/scene_controller.h"

namespace engine {

namespace {
// Shared by all nodes. A child gets a new number each time it is added, so one that is added again
// goes behind its equals in the order.
unsigned g_nextArrival = 0;

std::uint8_t multiplyOpacity(std::uint8_t a, std::uint8_t b) {
    // Adding 127 rounds to the nearest value: 128 by 128 is 16511 / 255 = 64. Multiplying by 255
    // leaves a value as it was.
    return static_cast<std::uint8_t>((static_cast<unsigned>(a) * b + 127u) / 255u);
}
}  // namespace

Node::Node() = default;

Node::~Node() {
    for (Node* child : _children) {
        // A child that someone else holds outlives this node, so its back pointer must go first.
        child->_parent = nullptr;
        child->release();
    }
    _children.clear();
    ActionManager::instance().removeAllActionsFromTarget(this);
    // The scheduler lists plain pointers; without this it would later call a destroyed node.
    Scheduler::instance().unscheduleUpdate(this);
    EventDispatcher::instance().removeEventListenersForNode(this);
    if (_physicsBody) {
        if (_physicsBody->_world) _physicsBody->_world->removeBody(_physicsBody);
        // The body may be held elsewhere and must not keep pointing to this node.
        _physicsBody->_node = nullptr;
        _physicsBody->release();
        _physicsBody = nullptr;
    }
}

Node* Node::create() {
    Node* node = new (std::nothrow) Node();
    return adoptCreated(node, node && node->init());
}

bool Node::init() { return true; }

// --- geometry ----------------------------------------------------------------

void Node::setLocalZOrder(int z) {
    if (_localZOrder == z) return;
    _localZOrder = z;
    // Only marks the order as stale; getSortedChildren() sorts when next asked, so many changes
    // cost one sort.
    if (_parent) _parent->_sortedDirty = true;
}

void Node::setAnchorPoint(Vec2 anchor) {
    _anchorPoint = anchor;
    onTransformChanged();
}

Vec2 Node::getAnchorPointInPoints() const {
    return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
}

void Node::setPosition(Vec2 position) {
    _position = position;
    onTransformChanged();
}

void Node::setContentSize(Size size) {
    _contentSize = size;
    onTransformChanged();
}

void Node::setScale(float scaleX, float scaleY) {
    _scaleX = scaleX;
    _scaleY = scaleY;
    onTransformChanged();
}

void Node::setRotation(float degrees) {
    _rotation = degrees;
    // Kept: a transform is asked for many times a frame (each body that the
    // physics follows walks up through its parents), a turn set far less often.
    const Affine turn = Affine::rotationClockwise(degrees);
    _turnCos = turn.a;
    // This is the sine of the negated angle, as rotationClockwise() gives it; the c of the matrix
    // is its negative.
    _turnSin = turn.b;
    onTransformChanged();
}

// The anchor point lands on the position, and turn and scale work around it. With size 100 by 50,
// anchor (0.5, 0.5), position (10, 20) and scale 2, tx is 2 * -50 + 10 = -90 and ty is 2 * -25 +
// 20 = -30, so the centre (50, 25) maps to (10, 20).
Affine Node::getNodeToParentTransform() const {
    // The position, then the turn, the scale and the anchor, composed at once:
    // the products and sums of multiplying the four transforms, in their
    // order, without those by 0 and 1.
    const Vec2 anchor = getAnchorPointInPoints();
    Affine t = Affine::translation(_position.x, _position.y);
    if (_rotation != 0.0f) {
        t.a = _turnCos;
        t.b = _turnSin;
        t.c = -_turnSin;
        t.d = _turnCos;
    }
    if (_scaleX != 1.0f || _scaleY != 1.0f) {
        // Scaling comes before the turn, so each factor multiplies a whole column: a and b by x, c
        // and d by y.
        t.a *= _scaleX;
        t.b *= _scaleX;
        t.c *= _scaleY;
        t.d *= _scaleY;
    }
    if (anchor.x != 0.0f || anchor.y != 0.0f) {
        // Needs the final a to d, so it must stay after the turn and the scale.
        t.tx = t.a * -anchor.x + t.c * -anchor.y + _position.x;
        t.ty = t.b * -anchor.x + t.d * -anchor.y + _position.y;
    }
    return t;
}

Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    // The parent goes on the left because the rightmost transform is applied first. Nothing is
    // cached: the cost grows with the depth.
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

// With a zero scale anywhere on the way up, the inverse is identity and convertToNodeSpace()
// returns the world point unchanged.
Affine Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

// In the parent's coordinates, from this node's own size; children that stick out are not counted.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, _contentSize.width, _contentSize.height));
}

float Node::getWorldRotation() const {
    float r = 0.0f;
    // A plain sum, not wrapped: 300 under 90 gives 390.
    for (const Node* n = this; n; n = n->_parent) r += n->_rotation;
    return r;
}

Vec2 Node::getWorldScale() const {
    Vec2 s(1.0f, 1.0f);
    for (const Node* n = this; n; n = n->_parent) {
        // Multiplied per axis without regard to turns, so it is exact only where no turn lies
        // between uneven scales.
        s.x *= n->_scaleX;
        s.y *= n->_scaleY;
    }
    return s;
}

// --- opacity -----------------------------------------------------------------

std::uint8_t Node::getDisplayedOpacity() const {
    // Climbs until a parent does not cascade, the same rule that visit() applies on its way down.
    if (_parent && _parent->_cascadeOpacity) return multiplyOpacity(_opacity, _parent->getDisplayedOpacity());
    return _opacity;
}

// --- children ----------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->_localZOrder : 0); }

void Node::addChild(Node* child, int localZOrder) { insertChild(child, localZOrder); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // Set before the insertion, so that enter handlers already see the tag.
    child->setTag(tag);
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
    if (!child || child == this) return;
    assert(child->_parent == nullptr && "a node can have only one parent");
    // Where asserts are compiled out, a child that has a parent stays where it is.
    if (child->_parent) return;
    child->retain();
    child->_parent = this;
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = ++g_nextArrival;
    _children.push_back(child);
    _sortedDirty = true;
    // Last, so that the child's enter handler finds it fully linked into the tree.
    if (_running) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->_parent != this) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    if (std::find(_children.begin(), _children.end(), child) == _children.end()) return;
    // Exit and clean-up handlers may remove the child themselves (and drop the
    // parent's reference): hold it, and finish only what they left undone.
    RefPtr<Node> keep(child);
    if (child->_running) child->onExit();
    // True when the exit handler already removed the child; going on would release the parent's
    // reference twice.
    if (child->_parent != this) return;
    if (cleanup) child->cleanup();
    if (child->_parent != this) return;
    // Searched for again, since the handlers may have changed the list and made an earlier
    // iterator invalid.
    _children.erase(std::find(_children.begin(), _children.end(), child));
    child->_parent = nullptr;
    _sortedDirty = true;
    child->release();
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent's reference may be the last one, so this node may be gone when the call returns.
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeAllChildren() {
    while (!_children.empty()) detachChild(_children.back(), true);
}

const std::vector<Node*>& Node::getSortedChildren() const {
    if (_sortedDirty) {
        _sortedChildren = _children;
        std::sort(_sortedChildren.begin(), _sortedChildren.end(), [](const Node* a, const Node* b) {
            if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
            // std::sort does not keep equal elements in order; the arrival number does, so equal z
            // draws in the order of adding.
            return a->_orderOfArrival < b->_orderOfArrival;
        });
        _sortedDirty = false;
    }
    return _sortedChildren;
}

Node* Node::getChildByTag(int tag) const {
    // Direct children only, and the first one added wins when tags repeat.
    for (Node* child : _children)
        if (child->_tag == tag) return child;
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->_parent) root = root->_parent;
    // Null while the topmost node is not a Scene, as in a branch that is not attached yet.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// --- life in the running scene --------------------------------------------------

void Node::onEnter() {
    // Set before the children are walked: a child that a handler adds then enters through
    // insertChild().
    _running = true;
    if (_physicsBody && !_physicsBody->_world) {
        if (Scene* scene = getScene(); scene && scene->getPhysicsWorld())
            scene->getPhysicsWorld()->addBody(_physicsBody);
    }
    // Children may be added or removed by enter handlers: walk a copy.
    const std::vector<Node*> children = _children;
    for (Node* child : children)
        if (child->_parent == this && !child->_running) child->onEnter();
}

// Children leave before their parent. Actions and the scheduled callback stay registered, so a
// node removed without clean-up can be added again and go on.
void Node::onExit() {
    const std::vector<Node*> children = _children;
    for (Node* child : children)
        if (child->_parent == this && child->_running) child->onExit();
    if (_physicsBody && _physicsBody->_world) _physicsBody->_world->removeBody(_physicsBody);
    _running = false;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleUpdate();
    // A child's clean-up may change the list: walk a copy, holding each child.
    const std::vector<Node*> children = _children;
    for (Node* child : children) {
        RefPtr<Node> keep(child);
        child->cleanup();
    }
}

// --- animations ------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    ActionManager::instance().addAction(action, this);
    return action;
}

void Node::stopAllActions() { ActionManager::instance().removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) {
    // An action that runs on another node is left alone.
    if (action && action->getTarget() == this) ActionManager::instance().removeAction(action);
}

std::size_t Node::getNumberOfRunningActions() const {
    return ActionManager::instance().numberOfRunningActionsInTarget(this);
}

// --- per-frame callback ---------------------------------------------------------

void Node::scheduleUpdate() {
    if (_updateScheduled) return;
    _updateScheduled = true;
    Scheduler::instance().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    if (!_updateScheduled) return;
    _updateScheduled = false;
    Scheduler::instance().unscheduleUpdate(this);
}

void Node::update(float) {}

// --- physics -------------------------------------------------------------------------

void Node::setPhysicsBody(PhysicsBody* body) {
    if (body == _physicsBody) return;
    // Held for the call: taking the body from another node may drop its last reference.
    RefPtr<PhysicsBody> keep(body);
    // A body belongs to one node at a time; the previous owner takes it out of its world and drops
    // its reference.
    if (body && body->_node) body->_node->setPhysicsBody(nullptr);
    if (PhysicsBody* old = _physicsBody) {
        if (old->_world) old->_world->removeBody(old);
        old->_node = nullptr;
        _physicsBody = nullptr;
        old->release();
    }
    if (!body) return;
    body->retain();
    body->_node = this;
    _physicsBody = body;
    // On a node that is not running yet, the body waits for onEnter() to add it.
    if (_running) {
        if (Scene* scene = getScene(); scene && scene->getPhysicsWorld()) scene->getPhysicsWorld()->addBody(body);
    }
}

// --- drawing ---------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const Affine& parentToWorld, std::uint8_t parentOpacity, bool parentCascades) {
    if (!_visible) return;
    const Affine world = parentToWorld * getNodeToParentTransform();
    // Uses the value handed down by the parent, which spares the climb that getDisplayedOpacity()
    // makes for each node.
    const std::uint8_t displayed = parentCascades ? multiplyOpacity(_opacity, parentOpacity) : _opacity;
    const std::vector<Node*>& children = getSortedChildren();
    std::size_t i = 0;
    // Negative z draws behind the node's own content, the rest in front: with z of -1, 0 and 2,
    // only the first comes before draw().
    for (; i < children.size() && children[i]->_localZOrder < 0; ++i)
        children[i]->visit(renderer, world, displayed, _cascadeOpacity);
    draw(renderer, world, displayed);
    for (; i < children.size(); ++i) children[i]->visit(renderer, world, displayed, _cascadeOpacity);
}

void Node::draw(Renderer&, const Affine&, std::uint8_t) {}

}  // namespace engine
