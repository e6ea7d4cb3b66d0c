#pragma once
// What the physics translation units share: unit conversions, the node pose a
// body follows, the rules of which pairs touch, and the private halves of
// PhysicsBody and PhysicsWorld. Box2D stays behind this header; the public
// header never names it.

#include <box2d/box2d.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/node.h"
#include "engine/physics.h"

namespace engine::physics {

constexpr float kPtm = PhysicsWorld::kPointsPerMetre;

// Inside Box2D: metres, kilograms, counter-clockwise radians. Outside: points,
// "point masses" (density x area in points^2), clockwise degrees. With 32
// points per metre (a power of two) the length conversions are exact in float.
// Box2D density = density x PTM^2, so that Box2D's mass in kg is numerically
// the mass in points.
inline b2Vec2 toB2(Vec2 p) { return b2Vec2(p.x / kPtm, p.y / kPtm); }
inline Vec2 fromB2(const b2Vec2& v) { return Vec2(v.x * kPtm, v.y * kPtm); }
inline float angleToB2(float clockwiseDegrees) { return -degreesToRadians(clockwiseDegrees); }
inline float angleFromB2(float radians) { return -radiansToDegrees(radians); }
inline float densityToB2(float density) { return density * kPtm * kPtm; }

// Geometry smaller than this (in metres) cannot be handed to the solver: it is
// Box2D's own weld distance for polygon points (half the linear slop).
constexpr float kMinLength = 0.5f * b2_linearSlop;
constexpr float kMinArea = 1e-6f;  // m^2 (0.001 pt^2)

/// Where a body stands when it follows its node: the centre of the node's
/// content box in world points, the node's world rotation and world scale.
struct Pose {
    Vec2 centre;
    float rotation = 0.0f;
    Vec2 scale{1.0f, 1.0f};
};
Pose nodePose(const Node& node);

/// A shape in Box2D units at the given scale; false when the scale leaves
/// nothing the solver can use (a collapsed shape).
bool makeCircle(const PhysicsShape& shape, Vec2 scale, b2CircleShape& out);
bool makePolygon(const PhysicsShape& shape, Vec2 scale, b2PolygonShape& out);

/// Maps a point of a shape (points, scale 1, relative to the body origin) to world points.
struct Frame {
    Vec2 position;
    float angle = 0.0f;  // counter-clockwise radians
    Vec2 scale{1.0f, 1.0f};
    Vec2 apply(Vec2 local) const;
};

// --- the rules of which pairs touch -------------------------------------------------
inline bool sameNegativeGroup(const PhysicsBody& a, const PhysicsBody& b) {
    return a.getGroup() < 0 && a.getGroup() == b.getGroup();
}
/// Rules 1 and 2: the pair may touch at all.
inline bool mayTouch(const PhysicsBody& a, const PhysicsBody& b) {
    return !sameNegativeGroup(a, b) && (a.isDynamic() || b.isDynamic());
}
/// Rule 3.
inline bool collides(const PhysicsBody& a, const PhysicsBody& b) {
    return (a.getCategoryBitmask() & b.getCollisionBitmask()) != 0 &&
           (b.getCategoryBitmask() & a.getCollisionBitmask()) != 0;
}
/// Rule 4.
inline bool reports(const PhysicsBody& a, const PhysicsBody& b) {
    return (a.getCategoryBitmask() & b.getContactTestBitmask()) != 0 &&
           (b.getCategoryBitmask() & a.getContactTestBitmask()) != 0;
}

}  // namespace engine::physics

namespace engine {

struct PhysicsBody::Impl {
    b2Body* body = nullptr;              // while in a world and created there
    std::vector<b2Fixture*> fixtures;    // one per shape, in order
    Vec2 builtScale{1.0f, 1.0f};         // the scale the fixtures have now
    bool fresh = true;                   // teleport to the node at the next step
    bool dirty = false;                  // solver side to bring up to date after the step
    bool refilter = false;               // masks or group changed
    Vec2 lastCentre;                     // the node's pose when the body last took it or wrote it
    float lastRotation = 0.0f;
    bool sweeping = false;               // kinematic body moving to `target` during this frame
    b2Vec2 targetPosition;
    float targetAngle = 0.0f;
    Vec2 velocity;                       // kept while there is no Box2D body (points/s)
    float angularVelocity = 0.0f;        // clockwise degrees/s

    /// Creates the Box2D body at the node's pose, with its fixtures.
    void create(PhysicsBody& self, b2World& world);
    /// Destroys the Box2D body (the world must not be locked), keeping its velocity.
    void destroy(b2World& world);
    /// Brings the Box2D body's type, gravity, fixtures, filter and enabled state
    /// up to date with the body (the world must not be locked).
    void reconcile(PhysicsBody& self);
    /// A state of the body changed: reconcile now, or right after the step
    /// when the world is locked (inside a report).
    void changed(PhysicsBody& self);
    /// Takes the node's world scale: resizes the fixtures in place (contacts
    /// survive, so touching stays one contact) and resets the mass, keeping the
    /// velocity. A shape that the scale shrinks to nothing loses its fixture
    /// until the scale grows again.
    void takeScale(PhysicsBody& self, Vec2 scale);
    /// Fixtures for shapes added since the body was created.
    void addMissingFixtures(PhysicsBody& self);
    b2Fixture* makeFixture(PhysicsShape& shape, Vec2 scale);
    /// Frame of the body as it stands now.
    physics::Frame frame(const PhysicsBody& self) const;
};

/// The solver and its callbacks. Box2D calls the filter and the listener
/// while the world is locked; removals and changes made from reports wait in
/// `doomed` and the bodies' dirty flags until the solver step is over.
struct PhysicsWorld::Impl : b2ContactFilter, b2ContactListener {
    explicit Impl(PhysicsWorld& owner);
    ~Impl() override = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    bool locked() const { return world.IsLocked(); }
    /// The shape of a fixture whose body still takes part (not removed, not disabled), else null.
    static PhysicsShape* liveShape(b2Fixture* fixture);

    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    /// Carries out what reports asked for: destroys removed bodies, creates
    /// added ones, applies changed states.
    void applyPending();
    /// Before the sub-steps: a body takes its node's pose and scale.
    void follow(PhysicsBody& body, float dt, int subSteps);
    /// After the sub-steps: kinematic bodies land exactly on their targets,
    /// dynamic bodies' nodes take the bodies' poses.
    void settle();

    PhysicsWorld& owner;
    b2World world;
    std::vector<std::pair<PhysicsBody*, b2Body*>> doomed;  // retained until destroyed
    std::vector<b2Contact*> rejected;                      // contacts a listener refused
    bool anyDirty = false;
};

}  // namespace engine
