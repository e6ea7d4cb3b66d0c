// The world: the frame step, bodies following their nodes, and the contact
// rules on top of Box2D.
#include <algorithm>
#include <cmath>

#include "engine/events.h"
#include "physics/physics_internal.h"

namespace engine {

using physics::fromB2;
using physics::toB2;

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// A kinematic body that would move further than this in one sub-step jumped
// (Box2D would clamp the sweep at b2_maxTranslation / b2_maxRotation): it is
// put in place instead of swept.
constexpr float kMaxSweepPerStep = 0.5f * b2_maxTranslation;
constexpr float kMaxTurnPerStep = 0.5f * b2_maxRotation;

}  // namespace

// --- the solver's callbacks ---------------------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsWorld& world_) : owner(world_), world(b2Vec2(0.0f, 0.0f)) {
    world.SetContactFilter(this);
    world.SetContactListener(this);
    world.SetAllowSleeping(false);
    doomed.reserve(16);
    rejected.reserve(16);
}

PhysicsShape* PhysicsWorld::Impl::liveShape(b2Fixture* fixture) {
    auto* shape = reinterpret_cast<PhysicsShape*>(fixture->GetUserData().pointer);
    if (!shape) return nullptr;
    PhysicsBody* body = shape->getBody();
    // A body removed during this step has let go of its Box2D body (which is
    // destroyed after the step): it takes no further part.
    if (!body || body->_impl->body != fixture->GetBody() || !body->isEnabled()) return nullptr;
    return shape;
}

bool PhysicsWorld::Impl::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    PhysicsShape* a = liveShape(fa);
    PhysicsShape* b = liveShape(fb);
    if (!a || !b) return false;
    const PhysicsBody& ba = *a->getBody();
    const PhysicsBody& bb = *b->getBody();
    return physics::mayTouch(ba, bb) && (physics::collides(ba, bb) || physics::reports(ba, bb));
}

void PhysicsWorld::Impl::BeginContact(b2Contact* contact) {
    PhysicsShape* a = liveShape(contact->GetFixtureA());
    PhysicsShape* b = liveShape(contact->GetFixtureB());
    if (!a || !b) return;
    const PhysicsBody& ba = *a->getBody();
    const PhysicsBody& bb = *b->getBody();
    if (!physics::mayTouch(ba, bb) || !physics::reports(ba, bb)) return;
    PhysicsContact report(a, b);
    ++owner._stats.contactsReported;
    // The bodies stay alive through the report: removed ones wait in `doomed`.
    if (!EventDispatcher::instance().dispatchContactBegin(report, owner._scene)) rejected.push_back(contact);
}

void PhysicsWorld::Impl::EndContact(b2Contact* contact) {
    const auto it = std::find(rejected.begin(), rejected.end(), contact);
    if (it != rejected.end()) {
        *it = rejected.back();
        rejected.pop_back();
    }
}

void PhysicsWorld::Impl::PreSolve(b2Contact* contact, const b2Manifold*) {
    // Box2D enables every contact again before each update: decide every time.
    PhysicsShape* a = liveShape(contact->GetFixtureA());
    PhysicsShape* b = liveShape(contact->GetFixtureB());
    bool solid = a && b;
    if (solid) {
        const PhysicsBody& ba = *a->getBody();
        const PhysicsBody& bb = *b->getBody();
        solid = physics::mayTouch(ba, bb) && physics::collides(ba, bb) &&
                std::find(rejected.begin(), rejected.end(), contact) == rejected.end();
    }
    if (!solid) contact->SetEnabled(false);
}

// --- pending work, following, settling ------------------------------------------------------

void PhysicsWorld::Impl::applyPending() {
    if (!doomed.empty()) {
        for (auto& [body, b2body] : doomed) world.DestroyBody(b2body);
        for (auto& [body, b2body] : doomed) body->release();
        doomed.clear();
    }
    if (anyDirty) {
        anyDirty = false;
        for (std::size_t i = 0; i < owner._bodies.size(); ++i) {
            PhysicsBody& body = *owner._bodies[i];
            PhysicsBody::Impl& impl = *body._impl;
            if (!impl.dirty) continue;
            if (impl.body)
                impl.reconcile(body);
            else
                impl.create(body, world);
        }
    }
}

void PhysicsWorld::Impl::follow(PhysicsBody& self, float dt, int subSteps) {
    PhysicsBody::Impl& impl = *self._impl;
    impl.sweeping = false;
    b2Body* body = impl.body;
    if (!body || !self._node) return;

    const physics::Pose pose = physics::nodePose(*self._node);
    if (pose.scale != impl.builtScale) impl.takeScale(self, pose.scale);

    const bool fresh = impl.fresh;
    const bool moved = fresh || pose.centre != impl.lastCentre || pose.rotation != impl.lastRotation;
    impl.fresh = false;
    impl.lastCentre = pose.centre;
    impl.lastRotation = pose.rotation;
    const b2Vec2 position = toB2(pose.centre);
    const float angle = physics::angleToB2(pose.rotation);

    if (self._dynamic) {
        // Only when something other than the physics moved the node: an
        // ordinary frame leaves the body (and its contacts) alone.
        if (moved) body->SetTransform(position, angle);
        return;
    }

    if (!moved) {
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        body->SetAngularVelocity(0.0f);
        return;
    }
    const b2Vec2 delta = position - body->GetPosition();
    const float turn = angle - body->GetAngle();
    const auto n = static_cast<float>(subSteps);
    const bool jumped = fresh || !body->IsEnabled() || delta.Length() > kMaxSweepPerStep * n ||
                        std::fabs(turn) > kMaxTurnPerStep * n;
    if (jumped) {
        body->SetTransform(position, angle);
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        body->SetAngularVelocity(0.0f);
        return;
    }
    // Swept across the sub-steps, so that what it runs into is pushed and
    // reported; it lands exactly on the target in settle().
    body->SetLinearVelocity(b2Vec2(delta.x / dt, delta.y / dt));
    body->SetAngularVelocity(turn / dt);
    impl.sweeping = true;
    impl.targetPosition = position;
    impl.targetAngle = angle;
}

void PhysicsWorld::Impl::settle() {
    std::vector<PhysicsBody*>& bodies = owner._bodies;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        PhysicsBody::Impl& impl = *bodies[i]->_impl;
        if (!impl.sweeping) continue;
        impl.sweeping = false;
        if (!impl.body || bodies[i]->_dynamic) continue;
        // Nearly every sweep lands exactly on its target. Setting the same pose again
        // would only recompute the shapes' bounds, which the sweep's bounds contain,
        // and ask for a contact search that finds nothing new: a fifth of a frame.
        if (impl.body->GetPosition() == impl.targetPosition && impl.body->GetAngle() == impl.targetAngle) continue;
        impl.body->SetTransform(impl.targetPosition, impl.targetAngle);
    }
    // Index walk: a node's setters are virtual and could, in principle, change the list.
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        PhysicsBody& self = *bodies[i];
        PhysicsBody::Impl& impl = *self._impl;
        if (!self._dynamic || !impl.body || !self._node || !impl.body->IsEnabled()) continue;
        Node& node = *self._node;
        const Vec2 centre = fromB2(impl.body->GetPosition());
        const float worldRotation = physics::angleFromB2(impl.body->GetAngle());
        const Node* parent = node.getParent();
        const Vec2 centreInParent = parent ? parent->convertToNodeSpace(centre) : centre;
        const float rotation = worldRotation - (parent ? parent->getWorldRotation() : 0.0f);
        // position = centre - R * S * (content centre - anchor): the anchor may be anywhere.
        const Size size = node.getContentSize();
        const Vec2 fromAnchor = Vec2(size.width * 0.5f, size.height * 0.5f) - node.getAnchorPointInPoints();
        const Vec2 scaled(fromAnchor.x * node.getScaleX(), fromAnchor.y * node.getScaleY());
        const Vec2 turned = Affine::rotationClockwise(rotation).applyLinear(scaled);
        node.setRotation(rotation);
        node.setPosition(centreInParent - turned);
        // What we wrote, as the node reports it: the next step compares with it.
        const physics::Pose pose = physics::nodePose(node);
        impl.lastCentre = pose.centre;
        impl.lastRotation = pose.rotation;
    }
}

// --- PhysicsWorld ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene* scene) : _scene(scene), _impl(std::make_unique<Impl>(*this)) {
    _bodies.reserve(64);
}

PhysicsWorld::~PhysicsWorld() {
    // The bodies stay with their nodes, out of any world; Box2D's bodies go with b2World.
    std::vector<PhysicsBody*> bodies;
    bodies.swap(_bodies);
    for (PhysicsBody* body : bodies) {
        PhysicsBody::Impl& impl = *body->_impl;
        if (impl.body) {
            impl.velocity = fromB2(impl.body->GetLinearVelocity());
            impl.angularVelocity = physics::angleFromB2(impl.body->GetAngularVelocity());
        }
        impl.body = nullptr;
        impl.fixtures.clear();
        impl.dirty = false;
        impl.sweeping = false;
        body->_world = nullptr;
    }
    for (PhysicsBody* body : bodies) body->release();
    for (auto& [body, b2body] : _impl->doomed) body->release();
    _impl->doomed.clear();
}

void PhysicsWorld::setGravity(Vec2 gravity) {
    _gravity = gravity;
    _impl->world.SetGravity(toB2(gravity));
}

void PhysicsWorld::step(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    // Bounded before the conversion: a frame of a day must not overflow the int.
    const float steps = std::min(std::ceil(dt / kFixedStep - 1e-4f), static_cast<float>(kMaxSubSteps));
    const int subSteps = std::max(1, static_cast<int>(steps));
    const float h = dt / static_cast<float>(subSteps);

    _impl->applyPending();
    for (std::size_t i = 0; i < _bodies.size(); ++i) _impl->follow(*_bodies[i], dt, subSteps);
    for (int i = 0; i < subSteps; ++i) {
        _impl->world.Step(h, kVelocityIterations, kPositionIterations);
        ++_stats.steps;
        _impl->applyPending();
    }
    _impl->settle();
}

void PhysicsWorld::addBody(PhysicsBody* body) {
    if (!body || body->_world == this) return;
    if (body->_world) body->_world->removeBody(body);
    body->retain();
    _bodies.push_back(body);
    body->_world = this;
    PhysicsBody::Impl& impl = *body->_impl;
    impl.fresh = true;
    if (_impl->locked()) {
        impl.dirty = true;
        _impl->anyDirty = true;
    } else {
        impl.create(*body, _impl->world);
    }
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (!body || body->_world != this) return;
    const auto it = std::find(_bodies.begin(), _bodies.end(), body);
    if (it != _bodies.end()) _bodies.erase(it);
    body->_world = nullptr;
    PhysicsBody::Impl& impl = *body->_impl;
    impl.dirty = false;
    impl.sweeping = false;
    if (impl.body && _impl->locked()) {
        // Inside a report: the body is out at once (callbacks see it has let go
        // of its Box2D body) and its Box2D body is destroyed after the step.
        impl.velocity = fromB2(impl.body->GetLinearVelocity());
        impl.angularVelocity = physics::angleFromB2(impl.body->GetAngularVelocity());
        _impl->doomed.emplace_back(body, impl.body);  // takes over the world's reference
        impl.body = nullptr;
        impl.fixtures.clear();
        return;
    }
    impl.destroy(_impl->world);
    body->release();
}

}  // namespace engine
