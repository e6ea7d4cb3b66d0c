// The run: the course streams past the hero, the bar fills, taps jump, candies count.
#include "core/GameConstants.h"
#include "core/TextFormat.h"
#include "engine/action.h"
#include "scenes/BaseLevelScene.h"
#include "services/ResManager.h"
#include "services/SoundManager.h"
#include "slides/Slide.h"
#include "sprites/TomSprite.h"

using engine::Vec2;

// Runs one frame of the level; outside the running state nothing moves and the progress stands
// still. A slide leaves once its left edge is a full design width past zero, and its place is
// filled by wakeUpSleepingSlide.
void BaseLevelScene::update(float dt) {
    if (_gameState != GAME_STATE_RUNNING) return;

    _tom->limitJumpUpArea();

    // The same distance moves the slides and feeds the progress, so the bar cannot drift from the
    // course. Speed 119 with dt 0.5 gives 59.5 for both.
    const float distance = getSpeed() * dt;
    for (Slide* slide : _awakeSlides) slide->setPositionX(slide->getPositionX() - distance);
    updateGameProgress(distance);

    // At most one slide leaves per frame; the last one never does.
    if (_awakeSlides.size() >= 2 && _awakeSlides.front()->getPositionX() <= -DESIGN_SIZE.width) {
        Slide* front = _awakeSlides.front();
        front->stopAnimation();
        front->removeFromParent();  // its bodies leave the physics world
        _awakeSlides.eraseAt(0);    // the last reference: the slide is destroyed
        wakeUpSleepingSlide();
    }
}

// Moves the first queued slide to the end of the visible course, its left edge on the right edge
// of the last awake slide: a last slide at x 100, 800 wide, puts the new one at 900. With none
// awake it starts at 0. An empty queue is normal near the end of the course and changes nothing.
void BaseLevelScene::wakeUpSleepingSlide() {
    if (_sleepingSlides.empty()) return;
    Vec2 target(0.0f, getPosCenterY());
    if (!_awakeSlides.empty()) {
        Slide* last = _awakeSlides.back();
        target.x = last->getPositionX() + last->getContentSize().width;
    }
    Slide* slide = _sleepingSlides.front();
    slide->setLocalZOrder(0);
    slide->setAnchorPoint(Vec2(0.0f, 0.5f));
    slide->setPosition(target);
    slide->runAnimation();
    addChild(slide);
    // Joins the awake list before the sleeping queue lets go, so the slide is held throughout the
    // move.
    _awakeSlides.pushBack(slide);
    _sleepingSlides.eraseAt(0);
}

void BaseLevelScene::pushBackSleepingSlide(Slide* slide) { _sleepingSlides.pushBack(slide); }

void BaseLevelScene::updateGameProgress(float distance) {
    // The sum keeps its fractions and only the slider gets a whole number; two steps of 0.6 show
    // 1, where cutting each step first would show 0.
    _progress = _progress + distance;
    _progressSlider->setValue(static_cast<int>(_progress));
}

void BaseLevelScene::scoring() {
    _score = _score + 1;
    _scoreLabel->setString(formatText(getResManager()->getFormatScore(), {_score, getExpectedCandy()}));
    _tom->growUp(_score);
    // Ends a pulse still running from the candy before, so two never scale the label at once; each
    // finishes at 1.0.
    _scoreLabel->stopAllActions();
    _scoreLabel->runAction(engine::Sequence::create({
        engine::ScaleTo::create(SCORE_PULSE_STEP, 0.8f),
        engine::ScaleTo::create(SCORE_PULSE_STEP, 1.2f),
        engine::ScaleTo::create(SCORE_PULSE_STEP, 1.0f),
    }));
    getSoundManager()->speakScoring();
}

void BaseLevelScene::onTapScreen() {
    if (_gameState != GAME_STATE_RUNNING) return;
    ++_taps;
    _tom->jumpUp(_score);
    getSoundManager()->speakTouchScreen();
}
