#pragma once
// 2-D rigid-body physics attached to nodes.
//
// Callers speak design points, seconds and degrees. A body's origin is the
// centre of its node's content box, whatever the node's anchor; its shapes are
// given relative to that origin, in points of the node's own space.
//
// Bodies follow their nodes: before each step every body takes its node's
// world position, rotation and scale (a scale change rebuilds the shapes at the
// new size, and the mass, density x scaled area, follows). After each step the
// node of a dynamic body takes the body's position and rotation.
//
// Which pairs touch:
//  1. two bodies of the same negative group never touch;
//  2. two bodies that are not dynamic never touch;
//  3. they collide (are pushed apart) only if each one's category mask shares
//     a bit with the other one's collision mask;
//  4. a contact-begin is reported only if each one's category mask shares a bit
//     with the other one's contact-test mask, whether or not they collide;
//  5. a listener that returns false cancels the collision of that contact.
//
// Reports are delivered during the step. Removing or disabling a body, or
// setting a velocity, from inside a report takes effect for the caller at once
// (a removed body reports nothing more, in this step or later); the solver
// side is carried out right after the step.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace engine {

class Node;
class PhysicsBody;
class PhysicsWorld;
class Scene;

struct PhysicsMaterial {
    float density = 0.0f;
    float restitution = 0.0f;
    float friction = 0.0f;
    constexpr PhysicsMaterial() = default;
    constexpr PhysicsMaterial(float d, float r, float f) : density(d), restitution(r), friction(f) {}
};

enum class ShapeType { CIRCLE, BOX, POLYGON };

/// One shape of a body, in points relative to the body's origin, at scale 1.
class PhysicsShape : public Ref {
public:
    ShapeType getType() const { return _type; }
    const PhysicsMaterial& getMaterial() const { return _material; }
    PhysicsBody* getBody() const { return _body; }
    Vec2 getOffset() const { return _offset; }
    /// Circles: the radius; others: 0.
    float getRadius() const { return _radius; }
    /// Boxes and polygons: the vertices as given (a box: lower-left first, clockwise).
    const std::vector<Vec2>& getPoints() const { return _points; }
    /// Area at scale 1.
    float getArea() const;
    /// The outline in world points as the body stands now (circles: 24-gon).
    std::vector<Vec2> getWorldOutline() const;

protected:
    PhysicsShape(ShapeType type, const PhysicsMaterial& material, Vec2 offset);

    ShapeType _type;
    PhysicsMaterial _material;
    Vec2 _offset;
    float _radius = 0.0f;
    std::vector<Vec2> _points;
    PhysicsBody* _body = nullptr;  // not retained

    friend class PhysicsBody;
};

class PhysicsShapeCircle : public PhysicsShape {
public:
    /// Null for a radius that is not positive.
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static PhysicsShapeCircle* create(float radius, const PhysicsMaterial& material, Vec2 offset = Vec2());

protected:
    PhysicsShapeCircle(float radius, const PhysicsMaterial& material, Vec2 offset);
};

class PhysicsShapeBox : public PhysicsShape {
public:
    /// Null for a size without area.
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static PhysicsShapeBox* create(Size size, const PhysicsMaterial& material, Vec2 offset = Vec2());

protected:
    PhysicsShapeBox(Size size, const PhysicsMaterial& material, Vec2 offset);
};

class PhysicsShapePolygon : public PhysicsShape {
public:
    static constexpr int kMaxVertices = 8;
    /// Null, with a message saying why, for a polygon that is not convex, has
    /// fewer than 3 or more than 8 vertices, or has no area. Either winding is taken.
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static PhysicsShapePolygon* create(const Vec2* points, int count, const PhysicsMaterial& material,
                                       Vec2 offset = Vec2());
    /// Why `points` would be refused, or empty when they are a valid polygon.
    static std::string validate(const Vec2* points, int count);

protected:
    PhysicsShapePolygon(const Vec2* points, int count, const PhysicsMaterial& material, Vec2 offset);
};

class PhysicsBody : public Ref {
public:
    /// A body without shapes (dynamic, gravity on, all masks set, group 0).
    /// Every create here is autoreleased: the frame's pool releases the body
    /// unless it is retained (set on a node, which retains it).
    static PhysicsBody* create();
    static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material, Vec2 offset = Vec2());
    static PhysicsBody* createBox(Size size, const PhysicsMaterial& material, Vec2 offset = Vec2());
    /// Null for an invalid polygon (see PhysicsShapePolygon::create).
    static PhysicsBody* createPolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                      Vec2 offset = Vec2());

    /// Adds a shape (retained); the mass takes it in. False for null.
    bool addShape(PhysicsShape* shape);
    const std::vector<PhysicsShape*>& getShapes() const { return _shapes; }

    bool isDynamic() const { return _dynamic; }
    void setDynamic(bool dynamic);
    bool isGravityEnabled() const { return _gravityEnabled; }
    void setGravityEnable(bool enabled);

    int getGroup() const { return _group; }
    void setGroup(int group);
    int getCategoryBitmask() const { return _categoryMask; }
    void setCategoryBitmask(int mask);
    int getCollisionBitmask() const { return _collisionMask; }
    void setCollisionBitmask(int mask);
    int getContactTestBitmask() const { return _contactTestMask; }
    void setContactTestBitmask(int mask);

    /// Adds impulse / mass to the velocity; `offset` from the origin, in points.
    void applyImpulse(Vec2 impulse, Vec2 offset = Vec2());
    /// Points per second.
    Vec2 getVelocity() const;
    void setVelocity(Vec2 velocity);
    /// Degrees per second, clockwise positive.
    float getAngularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);
    /// Density x area of the shapes at the node's current world scale (points).
    float getMass() const;

    /// A disabled body stays attached to its node but neither moves nor touches anything.
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled);
    /// Takes the body out of its world (it stays attached to its node, out of the world for good
    /// until the node enters a scene again).
    void removeFromWorld();
    /// True while the body takes part in a world's simulation.
    bool isInWorld() const;

    Node* getNode() const { return _node; }
    PhysicsWorld* getWorld() const { return _world; }
    /// The body's origin in world points and its world rotation in degrees.
    Vec2 getPosition() const;
    float getRotation() const;
    /// Axis-aligned world bounds of all shapes, as the body stands now.
    Rect getWorldBounds() const;

protected:
    PhysicsBody();
    ~PhysicsBody() override;

private:
    friend class Node;
    friend class PhysicsWorld;
    friend class PhysicsShape;
    struct Impl;

    std::vector<PhysicsShape*> _shapes;  // retained
    bool _dynamic = true;
    bool _gravityEnabled = true;
    bool _enabled = true;
    int _group = 0;
    int _categoryMask = -1;
    int _collisionMask = -1;
    int _contactTestMask = -1;
    Node* _node = nullptr;           // not retained: the node owns the body
    PhysicsWorld* _world = nullptr;  // set while in a world
    std::unique_ptr<Impl> _impl;
};

/// A contact between two shapes, as reported to contact listeners.
class PhysicsContact {
public:
    PhysicsShape* getShapeA() const { return _a; }
    PhysicsShape* getShapeB() const { return _b; }
    PhysicsContact(PhysicsShape* a, PhysicsShape* b) : _a(a), _b(b) {}

private:
    PhysicsShape* _a;
    PhysicsShape* _b;
};

/// Counts kept for tools and benchmarks.
struct PhysicsStats {
    std::uint64_t steps = 0;             // solver sub-steps (a frame of 1/60 s is one)
    std::uint64_t contactsReported = 0;  // contact-begins handed to the listeners
};

class PhysicsWorld {
public:
    /// Owned by its scene.
    explicit PhysicsWorld(Scene* scene);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Scene* getScene() const { return _scene; }
    /// Points per second squared; (0, 0) until set.
    Vec2 getGravity() const { return _gravity; }
    void setGravity(Vec2 gravity);

    /// The fixed internal step, 1/60 s; a frame runs ceil(dt / step) equal
    /// sub-steps, at most `kMaxSubSteps`, so the same frame times give the same results.
    static constexpr float kFixedStep = 1.0f / 60.0f;
    static constexpr int kMaxSubSteps = 8;
    /// Points per metre inside the solver.
    static constexpr float kPointsPerMetre = 32.0f;

    /// One frame: bodies take their nodes' transforms, the solver steps (contacts
    /// are reported), then dynamic bodies' nodes take the bodies' transforms.
    void step(float dt);

    /// Bodies that are in the world now, in the order they joined.
    const std::vector<PhysicsBody*>& getBodies() const { return _bodies; }
    const PhysicsStats& getStats() const { return _stats; }

    /// Called when a node with a body enters or leaves the scene.
    void addBody(PhysicsBody* body);
    void removeBody(PhysicsBody* body);

private:
    friend class PhysicsBody;
    struct Impl;
    Scene* _scene;
    Vec2 _gravity;
    std::vector<PhysicsBody*> _bodies;  // retained while in the world
    PhysicsStats _stats;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
