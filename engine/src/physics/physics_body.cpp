// Bodies: the public side, and the Box2D body each one has while in a world.
#include <cmath>
#include <limits>

#include "engine/log.h"
#include "physics/physics_internal.h"

namespace engine {

using physics::fromB2;
using physics::toB2;

// --- the Box2D side -------------------------------------------------------------------

b2Fixture* PhysicsBody::Impl::makeFixture(PhysicsShape& shape, Vec2 scale) {
    // Callers keep a null result in `fixtures`, so each index there still matches the same index
    // in `_shapes`. The circle and polygon can live on the stack because CreateFixture clones the
    // shape it is given.
    b2FixtureDef def;
    // With 32 points per metre, density 1 becomes 1024. A 32 x 32 point box is one square metre,
    // so Box2D gives it mass 1024, the same number as its area in points.
    def.density = physics::densityToB2(shape.getMaterial().density);
    def.friction = shape.getMaterial().friction;
    def.restitution = shape.getMaterial().restitution;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&shape);
    b2CircleShape circle;
    b2PolygonShape polygon;
    if (shape.getType() == ShapeType::CIRCLE) {
        if (!physics::makeCircle(shape, scale, circle)) return nullptr;
        def.shape = &circle;
    } else {
        if (!physics::makePolygon(shape, scale, polygon)) return nullptr;
        def.shape = &polygon;
    }
    return body->CreateFixture(&def);
}

// Needs an unlocked world, as Box2D does not create bodies during a step. Everything is read
// afresh from the body's fields, so setters called while there is no Box2D body need no record of
// what changed.
void PhysicsBody::Impl::create(PhysicsBody& self, b2World& world) {
    const physics::Pose pose = self._node ? physics::nodePose(*self._node) : physics::Pose{};
    b2BodyDef def;
    def.type = self._dynamic ? b2_dynamicBody : b2_kinematicBody;
    def.position = toB2(pose.centre);
    def.angle = physics::angleToB2(pose.rotation);
    def.gravityScale = self._gravityEnabled ? 1.0f : 0.0f;
    def.linearDamping = 0.0f;
    def.angularDamping = 0.0f;
    // The hero floats with gravity off at rest; a sleeping body would miss the
    // kinematic bodies that sweep into it.
    def.allowSleep = false;
    def.awake = true;
    def.enabled = self._enabled;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&self);
    body = world.CreateBody(&def);

    builtScale = pose.scale;
    fixtures.clear();
    // A collapsed shape still takes a slot, as null; takeScale fills it once the scale is usable
    // again.
    for (PhysicsShape* shape : self._shapes) fixtures.push_back(makeFixture(*shape, builtScale));
    // The velocity is set after the fixtures because adding mass moves the centre of mass, and
    // Box2D then corrects the linear velocity of a spinning body. A kinematic body starts at rest.
    if (self._dynamic) {
        body->SetLinearVelocity(toB2(velocity));
        body->SetAngularVelocity(physics::angleToB2(angularVelocity));
    }
    lastCentre = pose.centre;
    lastRotation = pose.rotation;
    fresh = true;
    dirty = false;
    refilter = false;
    sweeping = false;
}

void PhysicsBody::Impl::destroy(b2World& world) {
    if (!body) return;
    // Saved in outside units, so that a later create() can hand the motion back to a dynamic body.
    velocity = fromB2(body->GetLinearVelocity());
    angularVelocity = physics::angleFromB2(body->GetAngularVelocity());
    b2Body* doomed = body;
    // Cleared before DestroyBody, which ends touching contacts through the listener. Code reached
    // from there finds no Box2D body and uses the stored velocity instead of a half-destroyed one.
    body = nullptr;
    fixtures.clear();
    sweeping = false;
    world.DestroyBody(doomed);
}

// The number of fixtures is also the index of the first shape without one, which holds because
// addShape only appends. With two fixtures and three shapes, the loop builds _shapes[2]. It uses
// `builtScale`, not the node's current scale, so that all fixtures agree.
void PhysicsBody::Impl::addMissingFixtures(PhysicsBody& self) {
    if (!body || fixtures.size() >= self._shapes.size()) return;
    // New mass can shift the centre of mass, and Box2D then alters the linear velocity. Saving and
    // restoring both velocities keeps the motion as it was.
    const b2Vec2 v = body->GetLinearVelocity();
    const float w = body->GetAngularVelocity();
    while (fixtures.size() < self._shapes.size())
        fixtures.push_back(makeFixture(*self._shapes[fixtures.size()], builtScale));
    body->SetLinearVelocity(v);
    body->SetAngularVelocity(w);
}

// Compares the Box2D body with the wanted state and touches what differs. Type and enabled changes
// set `fresh`, so the body takes its node's pose again instead of carrying on from an old one.
void PhysicsBody::Impl::reconcile(PhysicsBody& self) {
    dirty = false;
    if (!body) return;
    const b2BodyType type = self._dynamic ? b2_dynamicBody : b2_kinematicBody;
    if (body->GetType() != type) {
        body->SetType(type);
        fresh = true;
    }
    body->SetGravityScale(self._gravityEnabled ? 1.0f : 0.0f);
    addMissingFixtures(self);
    // Box2D does not look at existing contacts again by itself when masks or groups change.
    // Refilter marks them for a new check and lets new pairs be found. Null slots belong to
    // collapsed shapes.
    if (refilter) {
        refilter = false;
        for (b2Fixture* f : fixtures)
            if (f) f->Refilter();
    }
    // Without this comparison `fresh` would be set by a mere mask change too, and the body would
    // jump to its node.
    if (body->IsEnabled() != self._enabled) {
        body->SetEnabled(self._enabled);
        fresh = true;
    }
}

// Each slot ends in one of four ways: resized, created, destroyed or left null. Going from scale 1
// to 0 and back to 1 destroys the fixture and then builds a new one. The world must be unlocked,
// since fixtures may come and go and the transform is set.
void PhysicsBody::Impl::takeScale(PhysicsBody& self, Vec2 scale) {
    builtScale = scale;
    if (!body) return;
    const b2Vec2 v = body->GetLinearVelocity();
    const float w = body->GetAngularVelocity();
    for (std::size_t i = 0; i < fixtures.size() && i < self._shapes.size(); ++i) {
        // The new geometry is built in locals, so the live fixture is not overwritten by a form
        // that turns out to be unusable.
        PhysicsShape& shape = *self._shapes[i];
        b2CircleShape circle;
        b2PolygonShape polygon;
        const bool isCircle = shape.getType() == ShapeType::CIRCLE;
        const bool usable =
            isCircle ? physics::makeCircle(shape, scale, circle) : physics::makePolygon(shape, scale, polygon);
        // A reference to the slot, so that the assignments below change the vector itself. The
        // casts hold because makeFixture chose the Box2D shape by the same type test.
        b2Fixture*& fixture = fixtures[i];
        if (usable && fixture) {
            // Resized where it stands: its contacts live on, so a pair that
            // touches keeps touching instead of beginning anew.
            if (isCircle)
                *static_cast<b2CircleShape*>(fixture->GetShape()) = circle;
            else
                *static_cast<b2PolygonShape*>(fixture->GetShape()) = polygon;
        } else if (usable) {
            fixture = makeFixture(shape, scale);
        } else if (fixture) {
            body->DestroyFixture(fixture);
            fixture = nullptr;
        }
    }
    // Writing into a fixture's shape bypasses Box2D's mass bookkeeping, so the mass is computed
    // again here. That can also change the linear velocity, which is why the saved values go back
    // afterwards.
    body->ResetMassData();
    body->SetLinearVelocity(v);
    body->SetAngularVelocity(w);
    // Moves the broad-phase boxes to the new size.
    body->SetTransform(body->GetPosition(), body->GetAngle());
}

// The Box2D body wins over the node while it exists, so positions read during a step are the
// solver's. With neither, the result is the identity frame.
physics::Frame PhysicsBody::Impl::frame(const PhysicsBody& self) const {
    physics::Frame f;
    if (body) {
        f.position = fromB2(body->GetPosition());
        f.angle = body->GetAngle();
        f.scale = builtScale;
    } else if (self._node) {
        const physics::Pose pose = physics::nodePose(*self._node);
        f.position = pose.centre;
        f.angle = physics::angleToB2(pose.rotation);
        f.scale = pose.scale;
    }
    return f;
}

// --- PhysicsBody ------------------------------------------------------------------------

PhysicsBody::PhysicsBody() : _impl(std::make_unique<Impl>()) {}

// A shape retained elsewhere outlives the body, so its back pointer is cleared before the release;
// getWorldOutline would otherwise follow a dangling pointer.
PhysicsBody::~PhysicsBody() {
    for (PhysicsShape* shape : _shapes) {
        shape->_body = nullptr;
        shape->release();
    }
}

PhysicsBody* PhysicsBody::create() {
    auto* body = new (std::nothrow) PhysicsBody();
    // The autorelease pool owns the new body, so a caller that wants to keep it must retain it.
    if (body) body->autorelease();
    return body;
}

namespace {
PhysicsBody* bodyWith(PhysicsShape* shape) {
    // Refused geometry arrives here as null and gives a null body, not a body without shapes.
    if (!shape) return nullptr;
    PhysicsBody* body = PhysicsBody::create();
    if (body) body->addShape(shape);
    return body;
}
}  // namespace

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material, Vec2 offset) {
    return bodyWith(PhysicsShapeCircle::create(radius, material, offset));
}

PhysicsBody* PhysicsBody::createBox(Size size, const PhysicsMaterial& material, Vec2 offset) {
    return bodyWith(PhysicsShapeBox::create(size, material, offset));
}

PhysicsBody* PhysicsBody::createPolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                        Vec2 offset) {
    return bodyWith(PhysicsShapePolygon::create(points, count, material, offset));
}

bool PhysicsBody::addShape(PhysicsShape* shape) {
    if (!shape) return false;
    // This also refuses a shape that already belongs to this same body, so it cannot be listed,
    // retained and released twice.
    if (shape->_body) {
        logError("physics", "a shape belongs to one body only; it was not added to a second one");
        return false;
    }
    shape->retain();
    shape->_body = this;
    _shapes.push_back(shape);
    if (_impl->body) {
        // Box2D cannot create fixtures while it is stepping, so the work is left to the dirty
        // flags and done after the step.
        if (_world->_impl->locked()) {
            _impl->dirty = true;
            _world->_impl->anyDirty = true;
        } else {
            _impl->addMissingFixtures(*this);
        }
    }
    return true;
}

void PhysicsBody::Impl::changed(PhysicsBody& self) {
    // With no Box2D body there is nothing to update: create() reads the fields and clears
    // `refilter`.
    if (!body || !self._world) return;
    PhysicsWorld::Impl& world = *self._world->_impl;
    if (world.locked()) {
        dirty = true;
        world.anyDirty = true;
    } else {
        reconcile(self);
    }
}

void PhysicsBody::setDynamic(bool dynamic) {
    if (_dynamic == dynamic) return;
    _dynamic = dynamic;
    _impl->changed(*this);
}

void PhysicsBody::setGravityEnable(bool enabled) {
    _gravityEnabled = enabled;
    // Goes straight to Box2D even during a step, because setting the gravity scale only stores a
    // number.
    if (_impl->body) _impl->body->SetGravityScale(enabled ? 1.0f : 0.0f);
}

void PhysicsBody::setGroup(int group) {
    if (_group == group) return;
    _group = group;
    // Set before changed(), which may reconcile at once and would otherwise skip the filter
    // update. The mask setters follow the same order.
    _impl->refilter = true;
    _impl->changed(*this);
}

void PhysicsBody::setCategoryBitmask(int mask) {
    if (_categoryMask == mask) return;
    _categoryMask = mask;
    _impl->refilter = true;
    _impl->changed(*this);
}

void PhysicsBody::setCollisionBitmask(int mask) {
    if (_collisionMask == mask) return;
    _collisionMask = mask;
    _impl->refilter = true;
    _impl->changed(*this);
}

void PhysicsBody::setContactTestBitmask(int mask) {
    if (_contactTestMask == mask) return;
    _contactTestMask = mask;
    _impl->refilter = true;
    _impl->changed(*this);
}

void PhysicsBody::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    _impl->changed(*this);
}

void PhysicsBody::applyImpulse(Vec2 impulse, Vec2 offset) {
    if (!_dynamic) return;
    b2Body* body = _impl->body;
    if (!body) {
        // Outside a world the impulse becomes stored velocity, and `offset` is ignored, so no spin
        // results. An impulse of 2048 on mass 1024 adds 2 points/s; inside Box2D it is 64 / 1024 =
        // 0.0625 m/s, again 2 points/s. Zero mass is skipped to avoid the division.
        const float mass = getMass();
        if (mass > 0.0f) _impl->velocity += impulse / mass;
        return;
    }
    // The mass is that of the node's scale at this moment.
    if (_node && _world && !_world->_impl->locked()) {
        const Vec2 scale = _node->getWorldScale();
        if (scale != _impl->builtScale) _impl->takeScale(*this, scale);
    }
    // Zero offset means the centre of mass, not the body origin, so it adds no spin even when the
    // shapes sit off centre.
    if (offset == Vec2()) {
        body->ApplyLinearImpulseToCenter(toB2(impulse), true);
    } else {
        // The offset is scaled and turned with the body before it becomes a world point.
        const Vec2 point = _impl->frame(*this).apply(offset);
        body->ApplyLinearImpulse(toB2(impulse), toB2(point), true);
    }
}

Vec2 PhysicsBody::getVelocity() const {
    return _impl->body ? fromB2(_impl->body->GetLinearVelocity()) : _impl->velocity;
}

void PhysicsBody::setVelocity(Vec2 velocity) {
    // Box2D takes a velocity at any time, inside a report too.
    if (_impl->body)
        _impl->body->SetLinearVelocity(toB2(velocity));
    else
        _impl->velocity = velocity;
}

float PhysicsBody::getAngularVelocity() const {
    return _impl->body ? physics::angleFromB2(_impl->body->GetAngularVelocity()) : _impl->angularVelocity;
}

void PhysicsBody::setAngularVelocity(float degreesPerSecond) {
    if (_impl->body)
        _impl->body->SetAngularVelocity(physics::angleToB2(degreesPerSecond));
    else
        _impl->angularVelocity = degreesPerSecond;
}

// Works from the shapes, so it needs no Box2D body. It takes the node's current scale, which can
// be ahead of `builtScale`. A 10 x 20 box of density 1 at scale (2, -3) has mass 200 x 6 = 1200.
float PhysicsBody::getMass() const {
    const Vec2 scale = _node ? _node->getWorldScale() : Vec2(1.0f, 1.0f);
    float mass = 0.0f;
    for (const PhysicsShape* shape : _shapes) {
        const float density = shape->getMaterial().density;
        if (shape->getType() == ShapeType::CIRCLE) {
            // Box2D's own order of operations, so that this is its mass to the bit.
            const float r = shape->getRadius() * std::fabs(scale.x);
            mass += density * b2_pi * r * r;
        } else {
            mass += density * shape->getArea() * std::fabs(scale.x * scale.y);
        }
    }
    return mass;
}

void PhysicsBody::removeFromWorld() {
    if (_world) _world->removeBody(this);
}

bool PhysicsBody::isInWorld() const { return _world != nullptr; }

Vec2 PhysicsBody::getPosition() const { return _impl->frame(*this).position; }

float PhysicsBody::getRotation() const { return physics::angleFromB2(_impl->frame(*this).angle); }

Rect PhysicsBody::getWorldBounds() const {
    const physics::Frame frame = _impl->frame(*this);
    // Without this, the inverted starting limits below would come out as the rectangle.
    if (_shapes.empty()) return Rect(frame.position, Size());
    // The limits start inside out, so the first point or circle replaces them all. A circle of
    // radius 10 at (50, 50) with scale 2 gives 30 to 70 on both axes, a 40 x 40 rectangle.
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    auto take = [&](float x0, float y0, float x1, float y1) {
        minX = std::fmin(minX, x0);
        minY = std::fmin(minY, y0);
        maxX = std::fmax(maxX, x1);
        maxY = std::fmax(maxY, y1);
    };
    for (const PhysicsShape* shape : _shapes) {
        if (shape->getType() == ShapeType::CIRCLE) {
            const Vec2 c = frame.apply(shape->getOffset());
            const float r = shape->getRadius() * std::fabs(frame.scale.x);
            take(c.x - r, c.y - r, c.x + r, c.y + r);
        } else {
            // Corners are transformed before they are measured, so the bounds fit the rotated
            // shape.
            for (Vec2 p : shape->getPoints()) {
                const Vec2 w = frame.apply(p + shape->getOffset());
                take(w.x, w.y, w.x, w.y);
            }
        }
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine
