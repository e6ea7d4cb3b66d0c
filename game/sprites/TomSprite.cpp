/*
 * Controls the hero's body and looks. Creation sets picture, body, level and starting size;
 * afterwards jumps and growth are computed from the score passed in, capped by the stored level,
 * so no candy count is kept here. The physics methods do nothing when there is no body.
 */
#include "sprites/TomSprite.h"

#include <algorithm>
#include <cmath>

#include "core/Levels.h"
#include "engine/action.h"
#include "engine/physics.h"
#include "services/ResManager.h"

TomSprite* TomSprite::create(GameLevel level) {
    TomSprite* tom = new (std::nothrow) TomSprite();
    return engine::adoptCreated(tom, tom && tom->init(level));
}

bool TomSprite::init(GameLevel level) {
    if (!initWithSpriteFrameName(ResManager::getInstance()->getFrameNameTom())) return false;
    setPhysicsBody(GameBodies::createTomBody());
    _level = level;
    setTag(TAG_TOM);
    // The same size growUp aims at for a score of 0.
    setScale(SCALE_START);
    return true;
}

int TomSprite::getScoreLimited() {
    return candyCap(_level);
}

// Bounds the score from above only: with a limit of 12, 20 counts as 12 and 5 stays 5.
int TomSprite::countedCandies(int score) { return std::min(score, getScoreLimited()); }

void TomSprite::enablePhysics(bool on) {
    if (engine::PhysicsBody* body = getPhysicsBody()) body->setEnabled(on);
}

void TomSprite::enableGravity(bool on) {
    if (engine::PhysicsBody* body = getPhysicsBody()) body->setGravityEnable(on);
}

void TomSprite::limitJumpUpArea() {
    engine::PhysicsBody* body = getPhysicsBody();
    if (!body) return;
    float vy = body->getVelocity().y;
    // NaN fails every >= comparison, hence its own test. Falling speeds are negative and pass
    // unchanged.
    if (std::isnan(vy) || vy >= MAX_RISE_SPEED) vy = MAX_RISE_SPEED;
    body->setVelocity(engine::Vec2(0.0f, vy));
}

void TomSprite::jumpUp(int score) {
    engine::PhysicsBody* body = getPhysicsBody();
    if (!body) return;
    // Three candies give 3 * 7330 + 31100 = 53090.
    const float impulse = static_cast<float>(countedCandies(score)) * JUMP_IMPULSE_PER_CANDY + JUMP_IMPULSE;
    body->applyImpulse(engine::Vec2(0.0f, impulse));
}

void TomSprite::growUp(int score) {
    // The target comes from the score, not the current scale, so repeated calls don't compound: 12
    // candies give 12 * 0.029 + 0.478 = 0.826.
    const float target = static_cast<float>(countedCandies(score)) * SCALE_PER_CANDY + SCALE_START;
    runAction(engine::ScaleTo::create(GROWTH_SECONDS, target));
}

void TomSprite::blackout() {
    // Also halts a growth in progress, so he keeps the size reached so far.
    stopAllActions();
    runAction(engine::Sequence::create(
        {engine::Delay::create(BLACKOUT_DELAY), engine::CallBack::create([this] { onBlackout(); })}));
}

void TomSprite::onBlackout() { setSpriteFrame(ResManager::getInstance()->getFrameNameTomBlackOut()); }
