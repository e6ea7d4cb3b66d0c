/*
 * Drives one attempt at a level as a state machine kept in _gameState. init leaves the scene in
 * READY under the tip dialog; closing that dialog switches on the hero's gravity and sets RUNNING.
 * From then on onContactBegin sorts contacts by node tag into the onContact overloads, which score
 * a candy, crash the hero or finish at the flag. A crash or the flag sets a final state and leads
 * to showMessageDialog, which picks its text and button from that state; the button ends in the
 * subclass's retry or nextLevel.
 */
#pragma once
// One run of one level: the HUD, the hero, the course streaming past him,
// contacts, the run states and the two dialogs. The levels supply their
// numbers and courses.

#include "core/GameDefines.h"
#include "engine/label.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "engine/widgets.h"
#include "scenes/BaseScene.h"

class CandySprite;
class CloudSprite;
class FlagSprite;
class GroundSprite;
class ObstacleSprite;
class Slide;
class TomSprite;

/// The state of a run. 3 to 6 are final.
enum GameState : int {
    // Counting starts at 1, which leaves 0 for a scene whose init has not run: _gameState is
    // initialised to that value.
    GAME_STATE_READY = 1,
    GAME_STATE_RUNNING = 2,
    GAME_STATE_WON_LEVEL = 3,
    // Reached instead of WON_LEVEL when the level's number equals LEVEL_COUNT.
    GAME_STATE_WON_FINAL = 4,
    // A crash with enough candy in hand: the distance is what was missed.
    GAME_STATE_LOST_KM = 5,
    // Too little candy, whether the hero crashed or reached the flag.
    GAME_STATE_LOST_CANDY = 6,
};

/// "GAME_STATE_RUNNING" and so on; "" for other values.
const char* gameStateName(int state);

// Abstract: a subclass supplies the numbers and the two ways out, retry and nextLevel. The node
// pointers are plain pointers filled in by init, and those it did not get to stay null if it fails
// part of the way, so a getter can return null.
class BaseLevelScene : public BaseScene {
public:
    // Timings of the ending and the dialogs, in seconds.
    static constexpr float CRASH_DIALOG_DELAY = 1.3f;
    // Counted from onEnded, not from the touch. The hero's flight and slide take 3.0 s first, so
    // the dialog starts to fade in 5.3 s after he touches the flag.
    static constexpr float FLAG_DIALOG_DELAY = 2.3f;
    // Shared by the tip dialog's fade-out and the message dialog's fade-in.
    static constexpr float DIALOG_FADE = 0.9f;
    // Follows the fade-out, so the run begins 0.9 + 0.3 = 1.2 s after the start button is
    // released.
    static constexpr float TIP_CLOSE_PAUSE = 0.3f;
    static constexpr float SCORE_PULSE_STEP = 0.3f;
    // On the scale of 0 to 255, about 54 % opaque.
    static constexpr std::uint8_t BACKDROP_OPACITY = 138;
    static constexpr float TOM_X = 96.0f;

    ~BaseLevelScene() override;
    void onExit() override;
    void update(float dt) override;
    using BaseScene::init;
    bool init(engine::PhysicsWorld* world) override;
    void onTapScreen() override;

    virtual bool onContactBegin(engine::PhysicsContact& contact);
    // The second parameter's static type picks the overload, so a caller must cast to the real
    // class first, as onContactBegin does by tag.
    virtual void onContact(TomSprite* tom, CandySprite* candy);
    virtual void onContact(TomSprite* tom, ObstacleSprite* obstacle);
    virtual void onContact(TomSprite* tom, CloudSprite* cloud);
    virtual void onContact(TomSprite* tom, FlagSprite* flag);
    virtual void onContact(TomSprite* tom, GroundSprite* ground);
    // `flag` may be null: the dialog is then shown without a text on the flag.
    virtual void onEnded(FlagSprite* flag);
    virtual void onSoundButton_click(engine::Ref* sender, engine::TouchEventType type);
    virtual void pushBackSleepingSlide(Slide* slide);
    virtual void wakeUpSleepingSlide();
    virtual void updateGameProgress(float distance);
    virtual void scoring();
    virtual void showTipDialog();
    virtual void closeTipDialog();
    virtual void onTipDialogClosed();
    virtual void onTipStartButton_click(engine::Ref* sender, engine::TouchEventType type);
    // The form without a delay uses CRASH_DIALOG_DELAY.
    virtual void showMessageDialog(GameState state);
    virtual void showMessageDialog(GameState state, float delay);
    virtual void onMessageDialogShowed();
    virtual void onMessageRetryButton_click(engine::Ref* sender, engine::TouchEventType type);
    virtual void onMessageNextLevelButton_click(engine::Ref* sender, engine::TouchEventType type);
    virtual void onMessageReplayButton_click(engine::Ref* sender, engine::TouchEventType type);
    virtual float getSpeed() = 0;
    virtual int getExpectedKm() = 0;
    // The least that wins: a score equal to it is enough.
    virtual int getExpectedCandy() = 0;
    virtual int getProgressMaxValue() = 0;
    virtual GameLevel getGameLevel() = 0;
    // Saved through DataHelper as soon as the level is won.
    virtual GameLevel getNextGameLevel() = 0;
    virtual void retry() = 0;
    virtual void nextLevel() = 0;

    // Read-only views for tests and tools.
    int getScore() const { return _score; }
    /// Taps that jumped in this run.
    int getTaps() const { return _taps; }
    float getProgress() const { return _progress; }
    GameState getGameState() const { return _gameState; }
    const engine::CountedList<Slide>& getSleepingSlides() const { return _sleepingSlides; }
    const engine::CountedList<Slide>& getAwakeSlides() const { return _awakeSlides; }
    TomSprite* getTom() const { return _tom; }
    engine::Sprite* getLevelPanel() const { return _levelPanel; }
    engine::Sprite* getSliderPanel() const { return _sliderPanel; }
    engine::Sprite* getCandyScoreIcon() const { return _candyScoreIcon; }
    engine::Label* getLevelLabel() const { return _levelLabel; }
    engine::Label* getKmStartLabel() const { return _kmStartLabel; }
    engine::Label* getKmHalfLabel() const { return _kmHalfLabel; }
    engine::Label* getKmEndLabel() const { return _kmEndLabel; }
    engine::Label* getScoreLabel() const { return _scoreLabel; }
    engine::Button* getSoundButton() const { return _soundButton; }
    engine::Slider* getProgressSlider() const { return _progressSlider; }
    // Still set while the dialog fades out; null once the run has begun.
    engine::ColorLayer* getTipDialog() const { return _tipDialog; }
    engine::ColorLayer* getMessageDialog() const { return _messageDialog; }

protected:
    BaseLevelScene();

    int _score = 0;
    int _taps = 0;
    float _progress = 0.0f;
    GameState _gameState = static_cast<GameState>(0);
    engine::CountedList<Slide> _sleepingSlides;
    engine::CountedList<Slide> _awakeSlides;
    TomSprite* _tom = nullptr;
    engine::Sprite* _levelPanel = nullptr;
    engine::Sprite* _sliderPanel = nullptr;
    engine::Sprite* _candyScoreIcon = nullptr;
    engine::Label* _levelLabel = nullptr;
    engine::Label* _kmStartLabel = nullptr;
    engine::Label* _kmHalfLabel = nullptr;
    engine::Label* _kmEndLabel = nullptr;
    engine::Label* _scoreLabel = nullptr;
    engine::Button* _soundButton = nullptr;
    engine::Slider* _progressSlider = nullptr;
    engine::ColorLayer* _tipDialog = nullptr;
    engine::ColorLayer* _messageDialog = nullptr;
    /// The message dialog's button; it takes touches only once the dialog is fully shown.
    engine::Button* _messageButton = nullptr;

private:
    // The common end for obstacle, cloud and ground. It is not virtual: a subclass changes the
    // effect of one of them by overriding that onContact.
    void crash();
};
