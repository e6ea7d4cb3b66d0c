/*
 * Creates the obstacles and drives their endless motions. A shared base init sets picture, type,
 * tag and body, and the variants that need more store their direction, distance or rotation after
 * it succeeds. Nothing moves at creation: runAnimation reads the stored settings and starts a
 * repeating action, and stopAnimation cancels it without restoring position, angle or scale. Each
 * start clears the sprite's actions first, so repeated starts don't pile up.
 */
#include "sprites/ObstacleSprite.h"

#include "engine/action.h"
#include "engine/physics.h"
#include "services/ResManager.h"

using engine::Vec2;

namespace {
constexpr float kLeanDegrees = -45.0f;

// Common tail of the factories: passes the arguments to the init of the concrete type T. A failed
// nothrow allocation gives null, and the && then skips init.
template <class T, class... Args>
T* createObstacle(T* obstacle, Args... args) {
    return engine::adoptCreated(obstacle, obstacle && obstacle->init(args...));
}
}  // namespace

// --- base ---------------------------------------------------------------------------

bool ObstacleSprite::init(ObstacleType type) {
    const std::string frame = ResManager::getInstance()->getFrameNameObstacle(type);
    // An empty frame name is turned down before the picture lookup. Type, tag and body are set
    // only after the picture loads, so a failed init leaves them untouched.
    if (frame.empty() || !initWithSpriteFrameName(frame)) return false;
    _obstacleType = type;
    setTag(TAG_OBSTACLE);
    setPhysicsBody(GameBodies::createObstacleBody());
    return true;
}

// Whole hundredths are drawn and cast to float before dividing: 45 gives 0.45 s, whereas integer
// division would give 0.
float ObstacleSprite::getActionDuration() { return static_cast<float>(randomInt(38, 58)) / 100.0f; }

float ObstacleSprite::getActionLongDuration() { return static_cast<float>(randomInt(210, 258)) / 100.0f; }

// --- static ---------------------------------------------------------------------------

StaticObstacleSprite* StaticObstacleSprite::create(ObstacleType type) {
    return createObstacle(new (std::nothrow) StaticObstacleSprite(), type);
}

bool StaticObstacleSprite::init(ObstacleType type) { return ObstacleSprite::init(type); }

// Sets an absolute angle, so a second call changes nothing.
void StaticObstacleSprite::lean() { setRotation(kLeanDegrees); }

// --- moving ---------------------------------------------------------------------------

MovingObstacleSprite* MovingObstacleSprite::create(ObstacleType type, ObstacleMovingDirection direction,
                                                   float distance) {
    return createObstacle(new (std::nothrow) MovingObstacleSprite(), type, direction, distance);
}

MovingObstacleSprite* MovingObstacleSprite::create(ObstacleType type, ObstacleMovingDirection direction) {
    return create(type, direction, DEFAULT_DISTANCE);
}

// Only records the path; the sprite stays put until runAnimation.
bool MovingObstacleSprite::init(ObstacleType type, ObstacleMovingDirection direction, float distance) {
    if (!ObstacleSprite::init(type)) return false;
    _movingDirection = direction;
    _distance = distance;
    return true;
}

void MovingObstacleSprite::runAnimation() {
    // Drawn anew at every start; they then hold for every cycle of this run.
    const float quick = getActionDuration();
    // The way out takes the quick time and the way back the slow one. Over a distance of 155, 0.5
    // s out means 310 units a second, and 2.5 s back means 62.
    const float slow = getActionLongDuration();
    const float d = _distance;
    Vec2 out;
    switch (_movingDirection) {
        case MOVING_DIRECTION_LEFT: out = Vec2(-d, 0); break;
        case MOVING_DIRECTION_RIGHT: out = Vec2(d, 0); break;
        case MOVING_DIRECTION_UP: out = Vec2(0, d); break;
        case MOVING_DIRECTION_DOWN: out = Vec2(0, -d); break;
        default: return;  // an unknown direction leaves it as it is
    }
    // Must come before the new loop: two loops at once would add their offsets. An unknown
    // direction has already returned, so its running actions are left alone.
    stopAllActions();
    // Both legs are relative and opposite, so a full cycle ends where it began. After a stop in
    // mid-cycle, a restart swings from the place where it halted.
    runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::MoveBy::create(quick, out),
        engine::Delay::create(PAUSE_SECONDS),
        engine::MoveBy::create(slow, -out),
        engine::Delay::create(PAUSE_SECONDS),
    })));
}

void MovingObstacleSprite::stopAnimation() { stopAllActions(); }

// --- rotating ---------------------------------------------------------------------------

RotateObstacleSprite* RotateObstacleSprite::create(ObstacleType type, ObstacleRotationType rotation) {
    return createObstacle(new (std::nothrow) RotateObstacleSprite(), type, rotation);
}

bool RotateObstacleSprite::init(ObstacleType type, ObstacleRotationType rotation) {
    if (!ObstacleSprite::init(type)) return false;
    _rotationType = rotation;
    return true;
}

void RotateObstacleSprite::runAnimation() {
    // Left unset on purpose: both known rotations assign it and any other value returns before it
    // is read.
    float step;
    switch (_rotationType) {
        case ROTATION_TYPE_CLOCKWISE: step = STEP_DEGREES; break;
        case ROTATION_TYPE_ANTICLOCKWISE: step = -STEP_DEGREES; break;
        default: return;
    }
    // The position now marks a point off the centre, so the picture (and its
    // body) circles around it.
    setAnchorPoint(Vec2(TURN_ANCHOR, TURN_ANCHOR));
    stopAllActions();
    // Each repeat adds one step to the current angle. 360 / 15 = 24 steps of 0.18 s make a full
    // turn in 4.32 s at constant speed.
    runAction(engine::RepeatForever::create(engine::RotateBy::create(STEP_SECONDS, step)));
}

void RotateObstacleSprite::stopAnimation() { stopAllActions(); }

// --- twinkling ---------------------------------------------------------------------------

TwinkleObstacleSprite* TwinkleObstacleSprite::create(ObstacleType type) {
    return createObstacle(new (std::nothrow) TwinkleObstacleSprite(), type);
}

bool TwinkleObstacleSprite::init(ObstacleType type) { return ObstacleSprite::init(type); }

void TwinkleObstacleSprite::runAnimation() {
    // Growing takes the short time and shrinking the long one. The targets are absolute scales, so
    // the first swell starts from the current scale and later ones from 0.08.
    const float swell = getActionDuration();
    const float shrink = getActionLongDuration();
    stopAllActions();
    runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::ScaleTo::create(swell, SCALE_BIG),
        engine::ScaleTo::create(shrink, SCALE_SMALL),
    })));
}

void TwinkleObstacleSprite::stopAnimation() { stopAllActions(); }

void TwinkleObstacleSprite::lean() { setRotation(kLeanDegrees); }
