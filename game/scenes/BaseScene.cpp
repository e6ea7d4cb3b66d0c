/*
 * Works out the fixed points of the visible area, fetches the shared managers and turns raw
 * touches into gestures. init stores all of this, and the getters only hand it back, so it must
 * succeed before they are of use. A touch is measured from where it began to where it ended, and
 * exactly one handler is then called. Those handlers are virtual and empty here, so a screen
 * overrides just the gestures it answers to.
 */
#include "scenes/BaseScene.h"

#include <cmath>

#include "core/GameConstants.h"
#include "engine/scene_controller.h"
#include "services/ResManager.h"
#include "services/SoundManager.h"

using engine::Vec2;

bool BaseScene::init(engine::PhysicsWorld* world) {
    if (!initWithColor(COLOR_SCENE_BACKGROUND)) return false;

    auto& controller = engine::SceneController::instance();
    const engine::Size size = controller.getVisibleSize();
    const Vec2 origin = controller.getVisibleOrigin();
    // The visible area need not start at zero, so the origin goes into each point. Origin (0, 60)
    // with size 480 x 320 gives the centre (240, 220) and the top right corner (480, 380).
    _posCenter = Vec2(origin.x + size.width * 0.5f, origin.y + size.height * 0.5f);
    _posBottomLeft = origin;
    _posBottomRight = Vec2(origin.x + size.width, origin.y);
    _posTopLeft = Vec2(origin.x, origin.y + size.height);
    _posTopRight = Vec2(origin.x + size.width, origin.y + size.height);
    _touchStart = Vec2(0, 0);

    _resManager = ResManager::getInstance();
    _soundManager = SoundManager::getInstance();
    _physicsWorld = world;

    _touchListener = engine::TouchListener::create();
    // Both callbacks hold a bare this, so they must not run after the scene is gone.
    _touchListener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    engine::EventDispatcher::instance().addEventListenerWithSceneGraphPriority(_touchListener, this);
    return true;
}

bool BaseScene::onTouchBegan(engine::Touch* touch, engine::Event*) {
    _touchStart = touch->getLocation();
    return true;
}

// The longer axis picks the direction, and the length along it decides between slide and tap. From
// (100, 100) to (130, 110), dx 30 beats dy 10 and passes 12, so it is a slide to the right. A
// movement of exactly 12 is still a tap, as both comparisons are strict.
void BaseScene::onTouchEnded(engine::Touch* touch, engine::Event*) {
    const Vec2 end = touch->getLocation();
    const float dx = end.x - _touchStart.x;
    const float dy = end.y - _touchStart.y;
    const float ax = std::fabs(dx);
    const float ay = std::fabs(dy);
    if (ax > ay) {
        if (dx > SLIDE_THRESHOLD) {
            onSlideToRight();
        } else if (dx < -SLIDE_THRESHOLD) {
            onSlideToLeft();
        } else {
            onTapScreen();
        }
    } else if (ax < ay) {
        // y grows upwards, as the top corners in init show, so a positive dy is a slide up.
        if (dy > SLIDE_THRESHOLD) {
            onSlideToUp();
        } else if (dy < -SLIDE_THRESHOLD) {
            onSlideToDown();
        } else {
            onTapScreen();
        }
    } else {
        onTapScreen();  // equal movements, however long, are taps
    }
    // Cleared after the handler has run, so a handler can still read the starting point through
    // getTouchStart.
    _touchStart = Vec2(0, 0);
}

ResManager* BaseScene::getResManager() { return _resManager; }
SoundManager* BaseScene::getSoundManager() { return _soundManager; }
engine::PhysicsWorld* BaseScene::getPhysicsWorld() { return _physicsWorld; }
Vec2 BaseScene::getPosCenter() { return _posCenter; }
float BaseScene::getPosCenterX() { return _posCenter.x; }
float BaseScene::getPosCenterY() { return _posCenter.y; }
Vec2 BaseScene::getPosBottomLeft() { return _posBottomLeft; }
float BaseScene::getPosBottomLeftX() { return _posBottomLeft.x; }
float BaseScene::getPosBottomLeftY() { return _posBottomLeft.y; }
Vec2 BaseScene::getPosBottomRight() { return _posBottomRight; }
float BaseScene::getPosBottomRightX() { return _posBottomRight.x; }
float BaseScene::getPosBottomRightY() { return _posBottomRight.y; }
Vec2 BaseScene::getPosTopLeft() { return _posTopLeft; }
float BaseScene::getPosTopLeftX() { return _posTopLeft.x; }
float BaseScene::getPosTopLeftY() { return _posTopLeft.y; }
Vec2 BaseScene::getPosTopRight() { return _posTopRight; }
float BaseScene::getPosTopRightX() { return _posTopRight.x; }
float BaseScene::getPosTopRightY() { return _posTopRight.y; }
void BaseScene::onTapScreen() {}
void BaseScene::onSlideToLeft() {}
void BaseScene::onSlideToRight() {}
void BaseScene::onSlideToUp() {}
void BaseScene::onSlideToDown() {}
