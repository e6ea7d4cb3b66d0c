// Contacts and the end of a run.
#include "core/Levels.h"
#include "engine/action.h"
#include "engine/physics.h"
#include "scenes/BaseLevelScene.h"
#include "services/DataHelper.h"
#include "services/ResManager.h"
#include "services/SoundManager.h"
#include "sprites/CandySprite.h"
#include "sprites/ObstacleSprite.h"
#include "sprites/ScenerySprites.h"
#include "sprites/TomSprite.h"

using engine::Vec2;

namespace {
// Follows shape, body, node and gives null when a link is missing, so the caller has one test to
// make for each side.
engine::Node* nodeOf(engine::PhysicsShape* shape) {
    engine::PhysicsBody* body = shape ? shape->getBody() : nullptr;
    return body ? body->getNode() : nullptr;
}
}  // namespace

// The hero may be either shape of the pair, so both tags are tried and the pair is put in order
// before the dispatch. A pair without the hero is passed over. The result is true on every path,
// whether the contact was handled or not.
bool BaseLevelScene::onContactBegin(engine::PhysicsContact& contact) {
    // Once a final state is set, later touches do nothing: a hero who hits an obstacle and then
    // the ground gets one dialog, not two.
    if (_gameState != GAME_STATE_RUNNING) return true;
    engine::Node* a = nodeOf(contact.getShapeA());
    engine::Node* b = nodeOf(contact.getShapeB());
    if (!a || !b) return true;

    engine::Node* hero = nullptr;
    engine::Node* other = nullptr;
    if (a->getTag() == TAG_TOM) {
        hero = a;
        other = b;
    } else if (b->getTag() == TAG_TOM) {
        hero = b;
        other = a;
    } else {
        return true;
    }
    // The tag names the class.
    auto* tom = static_cast<TomSprite*>(hero);
    // The casts are not checked at run time. A node that carries one of these tags must be of the
    // class named beside it; a new kind of node needs its own tag and its own case.
    switch (other->getTag()) {
        case TAG_CANDY: onContact(tom, static_cast<CandySprite*>(other)); break;
        case TAG_OBSTACLE: onContact(tom, static_cast<ObstacleSprite*>(other)); break;
        case TAG_CLOUD: onContact(tom, static_cast<CloudSprite*>(other)); break;
        case TAG_GROUND: onContact(tom, static_cast<GroundSprite*>(other)); break;
        case TAG_FLAG: onContact(tom, static_cast<FlagSprite*>(other)); break;
        default: break;
    }
    return true;
}

void BaseLevelScene::onContact(TomSprite*, CandySprite* candy) {
    // Tested again because this overload can be called directly, without passing through
    // onContactBegin.
    if (_gameState != GAME_STATE_RUNNING || !candy) return;
    candy->beingEated();
    scoring();
}

void BaseLevelScene::crash() {
    if (_gameState != GAME_STATE_RUNNING) return;
    // With 10 candies expected, a crash at 10 or more gives LOST_KM and one at 9 gives LOST_CANDY.
    // Leaving RUNNING here, before anything else, also makes a second call return at the test
    // above.
    _gameState = _score >= getExpectedCandy() ? GAME_STATE_LOST_KM : GAME_STATE_LOST_CANDY;
    _tom->blackout();
    showMessageDialog(_gameState);
    getSoundManager()->speakColliding();
}

void BaseLevelScene::onContact(TomSprite*, ObstacleSprite*) { crash(); }
void BaseLevelScene::onContact(TomSprite*, CloudSprite*) { crash(); }
void BaseLevelScene::onContact(TomSprite*, GroundSprite*) { crash(); }

// Does not test the state itself but relies on onContactBegin, which lets contacts through while
// the run is on. The state it sets first shuts out further contacts during the whole ending.
void BaseLevelScene::onContact(TomSprite*, FlagSprite* flag) {
    if (_score < getExpectedCandy()) {
        _gameState = GAME_STATE_LOST_CANDY;
    } else {
        // Winning the last level wins the game.
        _gameState = getGameLevel() == LEVEL_COUNT ? GAME_STATE_WON_FINAL : GAME_STATE_WON_LEVEL;
        // Saved at the touch, before the animation and the dialog, so the win does not depend on
        // the player pressing the button.
        DataHelper::setLevel(getNextGameLevel());
    }
    // Without a flag there is no pole to fly to: the bar is filled and the ending goes straight to
    // its dialog.
    if (!flag) {
        _progressSlider->setValue(getProgressMaxValue());
        onEnded(nullptr);
        return;
    }

    // The flag's position is relative to its parent, while the hero is a child of the scene, so
    // the point is converted before he is sent there.
    const Vec2 p = flag->getParent() ? flag->getParent()->convertToWorldSpace(flag->getPosition()) : flag->getPosition();

    // The hero shrinks back, flies to the top of the pole and slides down it.
    _tom->enablePhysics(false);
    // An action still running on him could pull at the same scale and position as the sequence
    // below.
    _tom->stopAllActions();
    // The copy in the callback holds a reference, so the flag outlives the 3 s sequence even if
    // its parent lets go of it meanwhile.
    engine::RefPtr<FlagSprite> keep(flag);
    // Six steps of 0.5 s. For a flag at (300, 100) he shrinks while flying to (276.5, 142), slides
    // to (276.5, 56), rests, and drops the last 10 units to (276.5, 46); then onEnded runs.
    _tom->runAction(engine::Sequence::create({
        engine::Delay::create(0.5f),
        engine::Parallel::create({engine::ScaleTo::create(0.5f, TomSprite::SCALE_START),
                                  engine::MoveTo::create(0.5f, Vec2(p.x - 23.5f, p.y + 42.0f))}),
        engine::Delay::create(0.5f),
        engine::MoveTo::create(0.5f, Vec2(p.x - 23.5f, p.y + 42.0f - 86.0f)),
        engine::Delay::create(0.5f),
        engine::MoveTo::create(0.5f, Vec2(p.x - 23.5f, p.y + 42.0f - 96.0f)),
        engine::CallBack::create([this, keep] { onEnded(keep.get()); }),
    }));

    // The cloth comes down the pole.
    engine::Sprite* cloth = flag->getFlag();
    cloth->stopAllActions();
    // The delay of 1.5 s equals the hero's first three steps, so the cloth and the hero come down
    // together, both in 0.5 s. A change to one sequence needs the same change in the other.
    cloth->runAction(engine::Sequence::create({engine::Delay::create(1.5f), engine::MoveTo::create(0.5f, Vec2(41, -43))}));

    _progressSlider->setValue(getProgressMaxValue());
}

void BaseLevelScene::onEnded(FlagSprite* flag) {
    if (flag) {
        ResManager* res = getResManager();
        // _gameState still holds what the touch decided; anything but LOST_CANDY counts as a
        // victory here.
        flag->setText(_gameState == GAME_STATE_LOST_CANDY ? res->getStringLost() : res->getStringVictory());
    }
    showMessageDialog(_gameState, FLAG_DIALOG_DELAY);
}
