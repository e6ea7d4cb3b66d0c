/*
 * Builds a candy ready for contact and takes it away again once eaten. The factory allocates and
 * hands over to init, which picks the picture, attaches the body and the tag and sets the tilt;
 * beingEated later ends contact first and only then plays the farewell that removes the node.
 */
#include "sprites/CandySprite.h"

#include "core/GameDefines.h"
#include "engine/action.h"
#include "engine/physics.h"
#include "services/ResManager.h"

CandySprite* CandySprite::create() {
    CandySprite* candy = new (std::nothrow) CandySprite();
    return engine::adoptCreated(candy, candy && candy->init());
}

bool CandySprite::init() {
    // The look is drawn before the tilt, both from the one random engine.
    if (!initWithSpriteFrameName(randomCandyFrame())) return false;
    setPhysicsBody(GameBodies::createCandyBody());
    setTag(TAG_CANDY);
    setRotation(static_cast<float>(randomInt(-12, 12)));
    return true;
}

std::string CandySprite::randomCandyFrame() {
    const int k = randomInt(CANDY_TYPE_1, CANDY_TYPE_5);
    return ResManager::getInstance()->getFrameNameCandy(static_cast<CandyType>(k));
}

void CandySprite::beingEated() {
    // No further contact while it disappears.
    if (engine::PhysicsBody* body = getPhysicsBody()) body->removeFromWorld();
    // Drops whatever was still running, so nothing else drives the opacity or scale during the
    // farewell.
    stopAllActions();
    // Fade and shrink run side by side for 0.3 s; the removal is last in the sequence, so the node
    // stays until both are done.
    runAction(engine::Sequence::create({engine::Parallel::create({engine::FadeOut::create(EATEN_SECONDS),
                                                                  engine::ScaleTo::create(EATEN_SECONDS, 0.0f)}),
                                        engine::RemoveSelf::create(true)}));
}
