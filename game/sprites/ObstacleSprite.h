#pragma once
// Obstacles: touching one ends the run. Four variants share look, tag and
// body, and differ in how they move once their slide comes into play.

#include "core/GameDefines.h"
#include "engine/sprite.h"

class ObstacleSprite : public engine::Sprite {
public:
    virtual ObstacleType getObstacleType() { return _obstacleType; }
    /// Starts the variant's endless animation (when its slide wakes).
    virtual void runAnimation() = 0;
    /// Freezes it where it stands (when its slide is retired).
    virtual void stopAnimation() = 0;
    using engine::Sprite::init;
    /// False for a type other than white or orange, or a picture that is not loaded.
    virtual bool init(ObstacleType type);
    /// A fresh random 0.38 .. 0.58 s, in hundredths.
    virtual float getActionDuration();
    /// A fresh random 2.10 .. 2.58 s, in hundredths.
    virtual float getActionLongDuration();

protected:
    ObstacleSprite() = default;

private:
    ObstacleType _obstacleType = OBSTACLE_TYPE_WHITE;
};

class StaticObstacleSprite : public ObstacleSprite {
public:
    static StaticObstacleSprite* create(ObstacleType type);
    bool init(ObstacleType type) override;
    void runAnimation() override {}
    void stopAnimation() override {}
    /// Tilts it 45 degrees anticlockwise.
    virtual void lean();

protected:
    StaticObstacleSprite() = default;
};

/// Darts a distance in one direction, then drifts back, for ever.
class MovingObstacleSprite : public ObstacleSprite {
public:
    static constexpr float DEFAULT_DISTANCE = 155.0f;
    static constexpr float PAUSE_SECONDS = 0.15f;

    static MovingObstacleSprite* create(ObstacleType type, ObstacleMovingDirection direction, float distance);
    static MovingObstacleSprite* create(ObstacleType type, ObstacleMovingDirection direction);
    void runAnimation() override;
    void stopAnimation() override;
    virtual float getDistance() { return _distance; }
    virtual ObstacleMovingDirection getMovingDirection() { return _movingDirection; }
    using ObstacleSprite::init;
    virtual bool init(ObstacleType type, ObstacleMovingDirection direction, float distance);

protected:
    MovingObstacleSprite() = default;

private:
    float _distance = 0.0f;
    ObstacleMovingDirection _movingDirection = MOVING_DIRECTION_RIGHT;
};

/// Turns endlessly, 15 degrees every 0.18 s, about a point off its centre.
class RotateObstacleSprite : public ObstacleSprite {
public:
    static constexpr float STEP_DEGREES = 15.0f;
    static constexpr float STEP_SECONDS = 0.18f;
    static constexpr float TURN_ANCHOR = 0.31f;

    static RotateObstacleSprite* create(ObstacleType type, ObstacleRotationType rotation);
    void runAnimation() override;
    void stopAnimation() override;
    virtual ObstacleRotationType getRotationType() { return _rotationType; }
    using ObstacleSprite::init;
    virtual bool init(ObstacleType type, ObstacleRotationType rotation);

protected:
    RotateObstacleSprite() = default;

private:
    ObstacleRotationType _rotationType = ROTATION_TYPE_CLOCKWISE;
};

/// Swells to 1.45 and shrinks to 0.08, for ever; its body swells with it.
class TwinkleObstacleSprite : public ObstacleSprite {
public:
    static constexpr float SCALE_BIG = 1.45f;
    static constexpr float SCALE_SMALL = 0.08f;

    static TwinkleObstacleSprite* create(ObstacleType type);
    bool init(ObstacleType type) override;
    void runAnimation() override;
    void stopAnimation() override;
    /// Tilts it 45 degrees anticlockwise; the tilt stays while it twinkles.
    virtual void lean();

protected:
    TwinkleObstacleSprite() = default;
};
