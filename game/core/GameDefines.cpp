/*
 * Builds the physics body for each kind of object: the engine makes the shape, then configure sets
 * motion, group and masks. Only the hero's body is dynamic. Each kind has its own negative group,
 * while all share category 1, so the collision mask decides what is solid to the hero.
 */
#include "core/GameDefines.h"

#include "engine/physics.h"
#include "engine/random.h"

using engine::PhysicsBody;
using engine::PhysicsMaterial;
using engine::Vec2;

int randomInt(int lo, int hi) { return engine::Random::intInclusive(lo, hi); }

// A 56 by 56 square with 8 points cut off each corner, listed clockwise with y up.
const Vec2 OBSTACLE_OUTLINE[OBSTACLE_OUTLINE_COUNT] = {
    {-20, -28}, {-28, -20}, {-28, 20}, {-20, 28}, {20, 28}, {28, 20}, {28, -20}, {20, -28},
};

// A column 96 wide and 592 tall, square at the top and rounded at the bottom.
const Vec2 CLOUD_OUTLINE[CLOUD_OUTLINE_COUNT] = {
    {-48, -277}, {-48, 296}, {48, 296}, {48, -277}, {39, -291}, {17, -296}, {-17, -296}, {-39, -291},
};

namespace {

constexpr PhysicsMaterial kBodyMaterial{GameMaterial::DENSITY, GameMaterial::RESTITUTION, GameMaterial::FRICTION};
constexpr PhysicsMaterial kZeroMaterial{0.0f, 0.0f, 0.0f};

/// Motion, group and masks of one kind of body.
PhysicsBody* configure(PhysicsBody* body, bool dynamic, int group, int category, int collision, int contactTest) {
    // A refused shape comes in as null and goes out as null, so the creators can wrap this call
    // without a test.
    if (!body) return nullptr;
    body->setDynamic(dynamic);
    body->setGroup(group);
    body->setCategoryBitmask(category);
    body->setCollisionBitmask(collision);
    body->setContactTestBitmask(contactTest);
    return body;
}

}  // namespace

namespace GameBodies {

PhysicsBody* createTomBody() {
    PhysicsBody* body = PhysicsBody::createCircle(TOM_BODY_RADIUS, kBodyMaterial);
    configure(body, true, -1, 1, 1, 1);
    // He floats where the scene puts him until the run starts.
    if (body) body->setGravityEnable(false);
    return body;
}

PhysicsBody* createCandyBody() {
    // Collision mask 2 meets no category: the hero passes through and is told.
    return configure(PhysicsBody::createCircle(CANDY_BODY_RADIUS, kBodyMaterial), false, -2, 1, 2, 1);
}

PhysicsBody* createObstacleBody() {
    return configure(PhysicsBody::createPolygon(OBSTACLE_OUTLINE, OBSTACLE_OUTLINE_COUNT, kBodyMaterial), false, -3,
                     1, 1, 1);
}

PhysicsBody* createCloudBody() {
    return configure(PhysicsBody::createPolygon(CLOUD_OUTLINE, CLOUD_OUTLINE_COUNT, kBodyMaterial), false, -4, 1, 1,
                     1);
}

// As with the candy, 2 & 1 is 0: the hero runs through the flag and only the contact is reported.
PhysicsBody* createFlagBody(float width, float height) {
    return configure(PhysicsBody::createBox(engine::Size(width, height), kZeroMaterial), false, -6, 1, 2, 1);
}

// The material is not touched here; the slide's polygons must bring their own.
void makeGroundBody(PhysicsBody* body) { configure(body, false, -5, 1, 1, 1); }

const PhysicsMaterial& bodyMaterial() { return kBodyMaterial; }

}  // namespace GameBodies
