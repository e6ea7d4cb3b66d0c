#pragma once
// The base of every game screen: a full-screen coloured layer that keeps the
// scene's physics world, the corners of the visible area and the shared
// managers, and turns each touch into a tap or a slide in one of four
// directions.

#include "engine/events.h"
#include "engine/layer.h"
#include "engine/physics.h"

class ResManager;
class SoundManager;

class BaseScene : public engine::ColorLayer {
public:
    /// A movement longer than this along its main axis is a slide, not a tap.
    static constexpr float SLIDE_THRESHOLD = 12.0f;

    using engine::ColorLayer::init;
    virtual bool init(engine::PhysicsWorld* world);
    virtual ResManager* getResManager();
    virtual SoundManager* getSoundManager();
    virtual engine::PhysicsWorld* getPhysicsWorld();
    virtual engine::Vec2 getPosCenter();
    virtual float getPosCenterX();
    virtual float getPosCenterY();
    virtual engine::Vec2 getPosBottomLeft();
    virtual float getPosBottomLeftX();
    virtual float getPosBottomLeftY();
    virtual engine::Vec2 getPosBottomRight();
    virtual float getPosBottomRightX();
    virtual float getPosBottomRightY();
    virtual engine::Vec2 getPosTopLeft();
    virtual float getPosTopLeftX();
    virtual float getPosTopLeftY();
    virtual engine::Vec2 getPosTopRight();
    virtual float getPosTopRightX();
    virtual float getPosTopRightY();
    virtual void onTapScreen();
    virtual void onSlideToLeft();
    virtual void onSlideToRight();
    virtual void onSlideToUp();
    virtual void onSlideToDown();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    /// Where the tracked touch began; (0, 0) when none is tracked.
    engine::Vec2 getTouchStart() const { return _touchStart; }

protected:
    BaseScene() = default;

    engine::Vec2 _posCenter;
    engine::Vec2 _posBottomLeft;
    engine::Vec2 _posBottomRight;
    engine::Vec2 _posTopLeft;
    engine::Vec2 _posTopRight;
    engine::Vec2 _touchStart;
    ResManager* _resManager = nullptr;
    SoundManager* _soundManager = nullptr;
    engine::PhysicsWorld* _physicsWorld = nullptr;
    engine::TouchListener* _touchListener = nullptr;
};
