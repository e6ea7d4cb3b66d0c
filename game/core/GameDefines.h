#pragma once
// What the level scene, the sprites and the courses agree on: node tags, the
// physics settings of every kind of body, the game's enumerations and the one
// random draw.

namespace engine {
class PhysicsBody;
struct PhysicsMaterial;
struct Vec2;
}  // namespace engine

/// The tag that names an object's kind; contacts are told apart by it.
enum NodeTag : int {
    TAG_TOM = 1,
    TAG_CANDY = 2,
    TAG_OBSTACLE = 3,
    TAG_CLOUD = 4,
    TAG_GROUND = 5,
    TAG_FLAG = 6,
};

/// Stored in the settings by value: 1 and 2 are part of the saved data.
enum GameLevel : int {
    GAME_LEVEL_1 = 1,
    GAME_LEVEL_2 = 2,
};

enum ObstacleType : int {
    OBSTACLE_TYPE_WHITE = 1,
    OBSTACLE_TYPE_ORANGE = 2,
};

enum CandyType : int {
    CANDY_TYPE_1 = 1,
    CANDY_TYPE_2 = 2,
    CANDY_TYPE_3 = 3,
    CANDY_TYPE_4 = 4,
    CANDY_TYPE_5 = 5,
};

/// The direction of a moving obstacle's quick first move (y up).
enum ObstacleMovingDirection : int {
    MOVING_DIRECTION_LEFT = 1,
    MOVING_DIRECTION_RIGHT = 2,
    MOVING_DIRECTION_UP = 3,
    MOVING_DIRECTION_DOWN = 4,
};

/// The sense of a rotating obstacle's endless turn.
enum ObstacleRotationType : int {
    ROTATION_TYPE_CLOCKWISE = 1,
    ROTATION_TYPE_ANTICLOCKWISE = 2,
};

/// Uniform from lo to hi, both included, from the engine's one random engine.
int randomInt(int lo, int hi);

// --- physics settings, one place per kind of body ---------------------------

/// Density 0.1, restitution 0.5, friction 0.5: every body but the flag's.
struct GameMaterial {
    static constexpr float DENSITY = 0.1f;
    static constexpr float RESTITUTION = 0.5f;
    static constexpr float FRICTION = 0.5f;
};

inline constexpr float TOM_BODY_RADIUS = 40.0f;
inline constexpr float CANDY_BODY_RADIUS = 20.0f;
inline constexpr int OBSTACLE_OUTLINE_COUNT = 8;
extern const engine::Vec2 OBSTACLE_OUTLINE[OBSTACLE_OUTLINE_COUNT];
inline constexpr int CLOUD_OUTLINE_COUNT = 8;
extern const engine::Vec2 CLOUD_OUTLINE[CLOUD_OUTLINE_COUNT];

/// The bodies of each kind, with shape, material, motion, group and masks.
/// Each returns a body that the caller attaches to its node; null only when
/// the engine refuses the shape.
namespace GameBodies {
engine::PhysicsBody* createTomBody();
engine::PhysicsBody* createCandyBody();
engine::PhysicsBody* createObstacleBody();
engine::PhysicsBody* createCloudBody();
/// A flag box of the pole picture's size (width, height), zero material.
engine::PhysicsBody* createFlagBody(float width, float height);
/// Applies the ground kind's motion, group and masks to a body whose
/// polygons the slide has added.
void makeGroundBody(engine::PhysicsBody* body);
/// Density 0.1, restitution 0.5, friction 0.5.
const engine::PhysicsMaterial& bodyMaterial();
}  // namespace GameBodies
