// The level scene's set-up and HUD, and what it does when it leaves.
#include "scenes/BaseLevelScene.h"

#include "core/GameConstants.h"
#include "core/TextFormat.h"
#include "engine/events.h"
#include "services/AdHelper.h"
#include "services/ResManager.h"
#include "slides/Slide.h"
#include "sprites/TomSprite.h"

using engine::Vec2;

// Takes a plain int, so a value outside the enum, such as the 0 a scene holds before init, can be
// passed and falls to the default. The results are string literals: a caller neither frees nor
// copies them.
const char* gameStateName(int state) {
    switch (state) {
        case GAME_STATE_READY: return "GAME_STATE_READY";
        case GAME_STATE_RUNNING: return "GAME_STATE_RUNNING";
        case GAME_STATE_WON_LEVEL: return "GAME_STATE_WON_LEVEL";
        case GAME_STATE_WON_FINAL: return "GAME_STATE_WON_FINAL";
        case GAME_STATE_LOST_KM: return "GAME_STATE_LOST_KM";
        case GAME_STATE_LOST_CANDY: return "GAME_STATE_LOST_CANDY";
        default: return "";
    }
}

BaseLevelScene::BaseLevelScene() = default;

BaseLevelScene::~BaseLevelScene() {
    // Awake slides first, then the ones that never came on.
    _awakeSlides.clearFrontToBack();
    _sleepingSlides.clearFrontToBack();
}

// Takes down the ad that onMessageDialogShowed puts up, before the base class does its own exit
// work. The call is made on every exit, also when the run never got as far as a message dialog.
void BaseLevelScene::onExit() {
    AdHelper::hide();
    BaseScene::onExit();
}

namespace {
// The label comes back without a position or a parent; the caller sets its anchor and adds it.
engine::Label* hudLabel(const std::string& text, float size, engine::Color4B color) {
    engine::Label* label = engine::Label::createWithSystemFont(text, size);
    label->setTextColor(color);
    return label;
}
}  // namespace

// Builds the HUD in an order its positions depend on: the sound button is placed from the slider
// panel's right edge, the level panel from the sound button's, the score label from the candy
// icon's. A part that is tested and missing makes init return false at once, before updates are
// scheduled or contacts are listened to. The numbers come from the subclass through virtual calls,
// which work here because the object is already constructed.
bool BaseLevelScene::init(engine::PhysicsWorld* world) {
    if (!BaseScene::init(world)) return false;

    _score = 0;
    _taps = 0;
    _progress = 0.0f;
    _tipDialog = nullptr;
    _messageDialog = nullptr;
    // Contacts are ignored in this state; onTipDialogClosed moves the run on to
    // GAME_STATE_RUNNING.
    _gameState = GAME_STATE_READY;

    // The hero is created without gravity: it acts on him once the run starts.
    getPhysicsWorld()->setGravity(Vec2(0.0f, -790.0f));

    // A picture missing from the common sheet fails the level (the engine names
    // it) instead of leaving a null node behind to crash on later.
    ResManager* res = getResManager();
    const float left = getPosTopLeftX();
    const float top = getPosTopLeftY();

    // Progress panel with its three distance labels and the bar.
    _sliderPanel = engine::Sprite::createWithSpriteFrameName(res->getFrameNameSlider());
    if (!_sliderPanel) return false;
    // The HUD lies at order 1, the hero at 2, the dialogs at 3 and the sound button at 4. Changing
    // one of them changes what a dialog dims.
    _sliderPanel->setLocalZOrder(1);
    // Anchor (0, 1) makes the position name the top left corner, so the panel hangs 3 units in
    // from the corner of the view whatever the picture's size.
    _sliderPanel->setAnchorPoint(Vec2(0, 1));
    _sliderPanel->setPosition(left + 3, top - 3);
    addChild(_sliderPanel);
    const engine::Size panel = _sliderPanel->getContentSize();
    const float labelY = panel.height * 0.5f + 5.3f;

    _kmStartLabel = hudLabel(formatText(res->getFormatKm(), {0}), 11, COLOR_HUD_TEXT);
    _kmStartLabel->setAnchorPoint(Vec2(0, 0.5f));
    _kmStartLabel->setPosition(7, labelY);
    _sliderPanel->addChild(_kmStartLabel);

    // Integer division: an expected distance of 5 shows 2 at the middle of the bar, one of 10
    // shows 5.
    _kmHalfLabel = hudLabel(formatText(res->getFormatKm(), {getExpectedKm() / 2}), 11, COLOR_HUD_TEXT);
    _kmHalfLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    _kmHalfLabel->setPosition(panel.width * 0.5f, labelY);
    _sliderPanel->addChild(_kmHalfLabel);

    _kmEndLabel = hudLabel(formatText(res->getFormatKm(), {getExpectedKm()}), 11, COLOR_HUD_TEXT);
    _kmEndLabel->setAnchorPoint(Vec2(1, 0.5f));
    _kmEndLabel->setPosition(panel.width - 7, labelY);
    _sliderPanel->addChild(_kmEndLabel);

    _progressSlider = engine::Slider::create();
    if (!_progressSlider || !_progressSlider->loadBarTexture(res->getFrameNameSliderBar()) ||
        !_progressSlider->loadProgressBarTexture(res->getFrameNameSliderBar()) ||
        !_progressSlider->loadThumbTexture(res->getFrameNameSliderBall()))
        return false;
    _progressSlider->setAnchorPoint(Vec2(0.5f, 0.5f));
    _progressSlider->setPosition(panel.width * 0.5f, 6);
    // The same number is set as the value when the hero touches the flag, so the bar ends exactly
    // full.
    _progressSlider->setMaximum(getProgressMaxValue());
    _progressSlider->setValue(0);
    // The bar is for display: a touch must not drag the ball away from the real progress.
    _progressSlider->setTouchEnabled(false);
    _sliderPanel->addChild(_progressSlider);

    // Sound button: shows the current setting; above both dialogs.
    _soundButton = engine::Button::create(res->getFrameNameButtonSound(), res->getFrameNameButtonSoundPressed());
    if (!_soundButton) return false;
    _soundButton->setLocalZOrder(4);
    _soundButton->setAnchorPoint(Vec2(0, 1));
    _soundButton->setPosition(_sliderPanel->getPositionX() + panel.width + 2, _sliderPanel->getPositionY());
    // The handler is called through `this`, so a subclass that overrides onSoundButton_click gets
    // the touches.
    _soundButton->addTouchEventListener(
        [this](engine::Ref* sender, engine::TouchEventType type) { onSoundButton_click(sender, type); });
    addChild(_soundButton);

    // Level panel.
    _levelPanel = engine::Sprite::createWithSpriteFrameName(res->getFrameNamePanelLevel());
    if (!_levelPanel) return false;
    _levelPanel->setLocalZOrder(1);
    _levelPanel->setAnchorPoint(Vec2(0, 1));
    _levelPanel->setPosition(_soundButton->getPositionX() + _soundButton->getContentSize().width + 2,
                             _sliderPanel->getPositionY());
    addChild(_levelPanel);
    _levelLabel = hudLabel(formatText(res->getFormatLevel(), {getGameLevel()}), 25, COLOR_HUD_TEXT);
    _levelLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    _levelLabel->setPosition(_levelPanel->getContentSize().width * 0.5f, _levelPanel->getContentSize().height * 0.5f);
    _levelPanel->addChild(_levelLabel);

    // Candy counter.
    _candyScoreIcon = engine::Sprite::createWithSpriteFrameName(res->getFrameNameCandyScore());
    if (!_candyScoreIcon) return false;
    _candyScoreIcon->setLocalZOrder(1);
    _candyScoreIcon->setAnchorPoint(Vec2(0, 0.5f));
    _candyScoreIcon->setPosition(left + 3, top - 55);
    addChild(_candyScoreIcon);
    _scoreLabel = hudLabel(formatText(res->getFormatScore(), {_score, getExpectedCandy()}), 25, COLOR_DIALOG_TEXT);
    _scoreLabel->enableOutline(COLOR_HUD_OUTLINE, HUD_OUTLINE_WIDTH);
    _scoreLabel->setLocalZOrder(1);
    // Anchored at its left edge, the text grows to the right, away from the icon, when the score
    // gains a digit.
    _scoreLabel->setAnchorPoint(Vec2(0, 0.5f));
    _scoreLabel->setPosition(_candyScoreIcon->getPositionX() + _candyScoreIcon->getContentSize().width + 8,
                             _candyScoreIcon->getPositionY());
    addChild(_scoreLabel);

    // The hero floats at the left, at the visible centre's height.
    _tom = TomSprite::create(getGameLevel());
    if (!_tom) return false;
    _tom->setLocalZOrder(2);
    _tom->setAnchorPoint(Vec2(0.5f, 0.5f));
    _tom->setPosition(TOM_X, getPosCenterY());
    addChild(_tom);

    showTipDialog();
    // showTipDialog returns nothing and reports failure by leaving _tipDialog null. That is why
    // the pointer is reset further up, before the call.
    if (!_tipDialog) return false;
    scheduleUpdate();

    engine::ContactListener* contacts = engine::ContactListener::create();
    contacts->onContactBegin = [this](engine::PhysicsContact& contact) { return onContactBegin(contact); };
    // The listener's callback holds a bare `this`, so it is registered against this scene and not
    // as a free-standing one.
    engine::EventDispatcher::instance().addEventListenerWithSceneGraphPriority(contacts, this);
    return true;
}
