// The level scene: HUD, run loop, contacts, the end of a run and the dialogs,
// on the real levels, headless, at a fixed frame.
#include "game_test_support.h"

#include "scenes/LevelScene.h"
#include "scenes/LevelScene_1.h"
#include "scenes/LevelScene_2.h"
#include "services/DataHelper.h"
#include "services/ResManager.h"
#include "services/SoundManager.h"
#include "slides/Slide.h"
#include "sprites/CandySprite.h"
#include "sprites/ObstacleSprite.h"
#include "sprites/ScenerySprites.h"
#include "sprites/TomSprite.h"

using namespace engine;
using gametest::GameTest;

namespace {

constexpr const char* kClick = "musics/speak_click_button.mp3";
constexpr const char* kCrash = "musics/speak_colliding.mp3";
constexpr const char* kScore = "musics/speak_scoring.mp3";
constexpr const char* kTap = "musics/speak_touch_screen.mp3";

// Looks at direct children, in their order, and returns the first of type T or null. It does not
// descend, so callers pass the panel itself rather than the dialog around it.
template <class T>
T* findChild(Node* parent) {
    for (Node* child : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(child)) return t;
    return nullptr;
}

class LevelSceneTest : public GameTest {
protected:
    // Belongs to the running scene, not to the fixture. After a reset or a scene change it is out
    // of date until launch() sets it again.
    BaseLevelScene* level = nullptr;

    // Any number but 1 gives level 2. The level is read back from the shown scene, so it is ready
    // without a frame being stepped.
    BaseLevelScene* launch(int number) {
        SceneController::instance().runWithScene(number == 1 ? LevelScene_1::create() : LevelScene_2::create());
        level = gametest::runningLevel();
        return level;
    }
    /// Starts the run; unless asked, the hero keeps floating so that waiting
    /// does not drop him onto the floor.
    void startRun(bool gravity = false) {
        // Calling this directly skips the button and the fade. Gravity has to be set afterwards,
        // because the start of a run switches it on.
        level->onTipDialogClosed();
        ASSERT_EQ(level->getGameState(), GAME_STATE_RUNNING);
        level->getTom()->enableGravity(gravity);
    }
    Button* startButton() const { return findChild<Button>(level->getTipDialog()->getChildren()[0]); }
    // The message dialog is null until a run has ended, so this and the two helpers below need a
    // crash or a flag first.
    Node* messagePanel() const { return level->getMessageDialog()->getChildren()[0]; }
    std::string messageText() const { return findChild<Label>(messagePanel())->getString(); }
    Button* messageButton() const { return findChild<Button>(messagePanel()); }

    /// A contact between the hero and `other`, as the physics world reports it.
    bool touch(Node* other, bool heroFirst = true) {
        // The contact goes straight to the handler, so its effect can be checked at once without a
        // physics step. Both nodes must have a body with at least one shape; `heroFirst` picks
        // which side of the contact the hero is on.
        PhysicsShape* hero = level->getTom()->getPhysicsBody()->getShapes()[0];
        PhysicsShape* shape = other->getPhysicsBody()->getShapes()[0];
        PhysicsContact contact = heroFirst ? PhysicsContact(hero, shape) : PhysicsContact(shape, hero);
        return level->onContactBegin(contact);
    }
    // Adds the node to the level and hands it back for chaining. The default spot is 204 points to
    // the right of the hero's start at (96, 341) and 259 above it, well clear of a floating hero.
    template <class T>
    T* put(T* node, Vec2 at = Vec2(300, 600)) {
        node->setPosition(at);
        level->addChild(node);
        return node;
    }
    // Each bite uses a new candy, and eat(0) does nothing, which the no-candy case of the message
    // test needs.
    void eat(int n) {
        for (int i = 0; i < n; ++i) touch(put(CandySprite::create()));
    }
};

TEST_F(LevelSceneTest, HudShowsTheLevelsGoalsInItsRow) {
    struct Case {
        int level;
        const char* half;
        const char* end;
        const char* score;
        int barMax;
    } cases[] = {{1, "75km", "150km", "0 / 12+", 11708}, {2, "105km", "210km", "0 / 18+", 16316}};
    for (const Case& c : cases) {
        SceneController::instance().reset();
        launch(c.level);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->getGameState(), GAME_STATE_READY);
        EXPECT_EQ(level->getKmStartLabel()->getString(), "0km");
        EXPECT_EQ(level->getKmHalfLabel()->getString(), c.half);
        EXPECT_EQ(level->getKmEndLabel()->getString(), c.end);
        EXPECT_EQ(level->getScoreLabel()->getString(), c.score);
        EXPECT_EQ(level->getLevelLabel()->getString(), "Level " + std::to_string(c.level));
        EXPECT_EQ(level->getProgressSlider()->getMaximum(), c.barMax);
        EXPECT_EQ(level->getProgressSlider()->getValue(), 0);
        EXPECT_FALSE(level->getProgressSlider()->isTouchEnabled());
        EXPECT_EQ(level->getPhysicsWorld()->getGravity(), Vec2(0, -790));
    }
    // One row along the top, 3 points in, 2-point gaps.
    const float left = level->getPosTopLeftX(), top = level->getPosTopLeftY();
    // `level` is still the last one launched by the loop, level 2. The panel's anchor is its top
    // left corner, so x plus width is its right edge, and the sound button starts 2 points beyond
    // that.
    Sprite* panel = level->getSliderPanel();
    EXPECT_EQ(panel->getPosition(), Vec2(left + 3, top - 3));
    EXPECT_EQ(panel->getAnchorPoint(), Vec2(0, 1));
    Button* sound = level->getSoundButton();
    EXPECT_EQ(sound->getPosition(), Vec2(panel->getPositionX() + panel->getContentSize().width + 2, top - 3));
    EXPECT_EQ(level->getLevelPanel()->getPosition(),
              Vec2(sound->getPositionX() + sound->getContentSize().width + 2, top - 3));
    EXPECT_EQ(level->getCandyScoreIcon()->getPosition(), Vec2(left + 3, top - 55));
    EXPECT_EQ(level->getScoreLabel()->getPosition(),
              Vec2(left + 3 + level->getCandyScoreIcon()->getContentSize().width + 8, top - 55));
    EXPECT_EQ(level->getKmStartLabel()->getPosition(), Vec2(7, panel->getContentSize().height * 0.5f + 5.3f));
    EXPECT_EQ(level->getProgressSlider()->getPosition(), Vec2(panel->getContentSize().width * 0.5f, 6));
    // Drawing order: HUD 1, hero 2, dialogs 3, sound button 4.
    EXPECT_EQ(panel->getLocalZOrder(), 1);
    EXPECT_EQ(level->getTom()->getLocalZOrder(), 2);
    EXPECT_EQ(level->getTipDialog()->getLocalZOrder(), 3);
    EXPECT_EQ(sound->getLocalZOrder(), 4);
    // The hero floats at the visible centre's height with gravity off.
    EXPECT_EQ(level->getTom()->getPosition(), Vec2(96, level->getPosCenterY()));
    seconds(2.0f);
    // With the world's gravity of -790, two seconds of free fall would take the hero about 1580
    // points down, so this holds only while gravity is off for him.
    EXPECT_NEAR(level->getTom()->getPositionY(), level->getPosCenterY(), 1e-3f);
    // The tip dialog is up from the first frame, its panel at full opacity.
    ColorLayer* tip = level->getTipDialog();
    EXPECT_EQ(tip->getOpacity(), 138);
    // With cascading on, the backdrop's 138 would dim the panel as well; off, the panel shows at
    // 255.
    EXPECT_FALSE(tip->isCascadeOpacityEnabled());
    EXPECT_EQ(tip->getChildren()[0]->getDisplayedOpacity(), 255);
    EXPECT_EQ(level->getMessageDialog(), nullptr);
}

TEST_F(LevelSceneTest, TipDialogRowsAndButton) {
    launch(2);
    Node* panel = level->getTipDialog()->getChildren()[0];
    std::vector<std::string> rows;
    for (Node* child : panel->getChildren())
        if (auto* label = dynamic_cast<Label*>(child)) rows.push_back(label->getString());
    EXPECT_EQ(rows, (std::vector<std::string>{"Eat 18 candies or more", "Run 210km", "Tap screen to jump up"}));
    EXPECT_EQ(startButton()->getTitleText(), "Start");
    EXPECT_EQ(startButton()->getPosition(), Vec2(64, 3));
    const float hp = panel->getContentSize().height;
    // Children 0 and 2 are the first and third text rows, so this also depends on the labels being
    // added before the button.
    EXPECT_EQ(panel->getChildren()[0]->getPosition(), Vec2(64, hp - 12));
    EXPECT_EQ(panel->getChildren()[2]->getPosition(), Vec2(64, hp - 46));
}

TEST_F(LevelSceneTest, AFrameMovesTheCourseAndFillsTheBar) {
    // Half a second at each level's speed: 119 and 139 points a second.
    struct Case {
        int level;
        float moved;
    } cases[] = {{1, 59.5f}, {2, 69.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        SceneController::instance().reset();
        launch(c.level);
        ASSERT_EQ(level->getAwakeSlides().size(), 3u);
        startRun();
        // Calls the level's update directly, so the course moves by exactly this time without a
        // physics step.
        level->update(0.5f);
        const std::vector<float> xs = {level->getAwakeSlides().at(0)->getPositionX(),
                                       level->getAwakeSlides().at(1)->getPositionX(),
                                       level->getAwakeSlides().at(2)->getPositionX()};
        // The three slides start at 0, 384 and 768. In level 1 they end at -59.5, 324.5 and 708.5,
        // values a float holds exactly, so plain equality works.
        EXPECT_EQ(xs, (std::vector<float>{-c.moved, 384.0f - c.moved, 768.0f - c.moved}));
        EXPECT_FLOAT_EQ(level->getProgress(), c.moved);
        const int shown = static_cast<int>(c.moved);
        EXPECT_EQ(level->getProgressSlider()->getValue(), shown);
        // Takes the distance to add, not the new total. In level 2, 69.5 + 1.49 = 70.99 shows 70,
        // where rounding to the nearest would show 71.
        level->updateGameProgress(1.49f);  // 59.5 + 1.49 shows 60: the bar rounds down
        EXPECT_EQ(level->getProgressSlider()->getValue(), shown + 1);
    }
}

TEST_F(LevelSceneTest, TheFrontSlideLeavesAtExactlyMinusItsWidth) {
    launch(1);
    startRun();
    // Lays the awake slides edge to edge again, with the front one at `x`.
    auto setFront = [&](float x) {
        for (std::size_t i = 0; i < level->getAwakeSlides().size(); ++i)
            level->getAwakeSlides().at(i)->setPositionX(x + 384.0f * static_cast<float>(i));
    };
    Slide* front = level->getAwakeSlides().front();
    // A tenth of a point of the slide is still in view, so it has to stay.
    setFront(-383.9f);
    // An update of zero seconds moves nothing, so the test for leaving sees exactly the position
    // set above.
    level->update(0.0f);
    EXPECT_EQ(level->getAwakeSlides().front(), front);
    setFront(-384.0f);
    level->update(0.0f);
    EXPECT_NE(level->getAwakeSlides().front(), front);
    // A sleeping slide woke to replace the one that left, so three are awake again.
    ASSERT_EQ(level->getAwakeSlides().size(), 3u);
    EXPECT_EQ(level->getSleepingSlides().size(), 28u);
    // The remaining slides stand at 0 and 384, and the woken one joins directly behind them at
    // 768.
    EXPECT_FLOAT_EQ(level->getAwakeSlides().back()->getPositionX(), 384.0f * 2 + 384.0f * 0 + 0.0f);
}

TEST_F(LevelSceneTest, OneSlideLeavesPerFrameAndTheLastNeverDoes) {
    launch(1);
    startRun();
    // Takes the hero out of the physics, so that no contact ends the run while the course rushes
    // past.
    level->getTom()->enablePhysics(false);
    // The slides land at -1190, -806 and -422, all beyond -384, yet a single one is removed.
    level->update(10.0f);  // 1190 points at once: still one slide per frame
    EXPECT_EQ(level->getAwakeSlides().size(), 3u);
    EXPECT_EQ(level->getSleepingSlides().size(), 28u);
    // Thirty more departures are needed: 28 that each wake a sleeper, then two that shrink the row
    // from three to one. Forty updates leave some to spare.
    for (int i = 0; i < 40; ++i) level->update(10.0f);
    EXPECT_TRUE(level->getSleepingSlides().empty());
    ASSERT_EQ(level->getAwakeSlides().size(), 1u);
    Slide* last = level->getAwakeSlides().front();
    EXPECT_EQ(last->getSlideId(), 132);
    // The last slide keeps moving by 1190 points an update, 11900 in all, but stays in the list,
    // so a front slide always exists.
    for (int i = 0; i < 10; ++i) level->update(10.0f);
    EXPECT_LT(last->getPositionX(), -10000.0f);
    EXPECT_EQ(level->getAwakeSlides().size(), 1u);
}

TEST_F(LevelSceneTest, TapsJumpOnlyDuringARun) {
    launch(1);
    const Vec2 free(200, 80);
    tapAt(free);
    frames(1);
    EXPECT_EQ(level->getTom()->getPhysicsBody()->getVelocity().y, 0.0f);
    EXPECT_TRUE(sounds().empty());
    startRun();
    tapAt(free);
    // No frame is stepped after the tap: the jump sets the velocity at once.
    EXPECT_GT(level->getTom()->getPhysicsBody()->getVelocity().y, 100.0f);
    EXPECT_EQ(sounds(), std::vector<std::string>{kTap});
    // A slide of the finger does nothing.
    EventDispatcher::instance().touchBegan(free);
    // 40 points is beyond the 12 that still count as a tap, so this becomes an upward slide.
    EventDispatcher::instance().touchEnded(free + Vec2(0, 40));
    EXPECT_EQ(sounds().size(), 1u);
    // After a crash, nothing.
    touch(put(StaticObstacleSprite::create(OBSTACLE_TYPE_WHITE)));
    // The crash has just logged its own sound, so the log is emptied to leave only what the tap
    // might add.
    SoundEffectPlayer::instance().clearLogs();
    tapAt(free);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(LevelSceneTest, CandiesCountPulseAndGrowTheHero) {
    launch(1);
    startRun();
    eat(1);
    EXPECT_EQ(level->getScore(), 1);
    EXPECT_EQ(level->getScoreLabel()->getString(), "1 / 12+");
    EXPECT_EQ(sounds(), std::vector<std::string>{kScore});
    seconds(0.2f);
    const float mid = level->getScoreLabel()->getScale();
    EXPECT_LT(mid, 1.0f);
    eat(1);  // the pulse starts over from where the first one was
    frames(1);
    // One frame on, the label is smaller than at `mid`. A pulse that jumped back to full size
    // first would read larger here.
    EXPECT_LT(level->getScoreLabel()->getScale(), mid);
    seconds(0.9f);
    EXPECT_FLOAT_EQ(level->getScoreLabel()->getScale(), 1.0f);
    // Each candy adds 0.029 to the first scale of 0.478, so two give 0.536.
    EXPECT_NEAR(level->getTom()->getScale(), 0.478f + 2 * 0.029f, 1e-4f);
    // The count is not capped.
    eat(11);
    EXPECT_EQ(level->getScoreLabel()->getString(), "13 / 12+");
    seconds(0.4f);
    // The hero's growth is capped although the count is not: 0.826 is 0.478 + 12 * 0.029, while 13
    // candies would give 0.855.
    EXPECT_NEAR(level->getTom()->getScale(), 0.826f, 1e-4f);
}

TEST_F(LevelSceneTest, WhoEndsTheRunDependsOnTheOrderOfContacts) {
    launch(1);
    startRun();
    // One short of level 1's goal of 12, so the next candy decides which way the run is lost.
    eat(11);
    // Candy first, then an obstacle in the same step: the crash sees 12.
    CandySprite* candy = put(CandySprite::create());
    Node* obstacle = put(StaticObstacleSprite::create(OBSTACLE_TYPE_ORANGE));
    EXPECT_TRUE(touch(candy, false));
    EXPECT_TRUE(touch(obstacle));
    // Twelve candies meet the goal, so what is missing is the distance.
    EXPECT_EQ(level->getGameState(), GAME_STATE_LOST_KM);

    SceneController::instance().reset();
    launch(1);
    startRun();
    eat(11);
    candy = put(CandySprite::create());
    obstacle = put(StaticObstacleSprite::create(OBSTACLE_TYPE_ORANGE));
    touch(obstacle, false);  // the obstacle first: the candy is not eaten
    touch(candy);
    EXPECT_EQ(level->getGameState(), GAME_STATE_LOST_CANDY);
    EXPECT_EQ(level->getScore(), 11);
    // A candy met after the run has ended keeps its body in the world, as it was never taken.
    EXPECT_TRUE(candy->getPhysicsBody()->isInWorld());
}

TEST_F(LevelSceneTest, ContactsOutsideARunAndWithoutNodesAreIgnored) {
    launch(1);
    Node* obstacle = put(StaticObstacleSprite::create(OBSTACLE_TYPE_WHITE));
    // The handler returns true for a contact it ignores as well, so the result says nothing about
    // whether the contact counted.
    EXPECT_TRUE(touch(obstacle));  // the tip dialog is up
    EXPECT_EQ(level->getGameState(), GAME_STATE_READY);
    startRun();
    // The body is attached to no node, so its shape leads the handler to a null node. The RefPtr
    // keeps the body alive while the contact points at its shape.
    RefPtr<PhysicsBody> loose(PhysicsBody::createCircle(5, PhysicsMaterial(1, 0, 0)));
    PhysicsContact nobody(level->getTom()->getPhysicsBody()->getShapes()[0], loose->getShapes()[0]);
    EXPECT_TRUE(level->onContactBegin(nobody));
    EXPECT_EQ(level->getGameState(), GAME_STATE_RUNNING);
    // The cast selects the candy overload, which must accept null without counting a candy.
    level->onContact(level->getTom(), static_cast<CandySprite*>(nullptr));
    EXPECT_EQ(level->getScore(), 0);
}

TEST_F(LevelSceneTest, ACrashEndsTheRunOnceWithItsTimeline) {
    launch(1);
    startRun();
    Node* cloud = put(CloudSprite::create());
    touch(cloud);
    // A cloud ends the run like an obstacle, and with no candy eaten the candies are the reason
    // given.
    EXPECT_EQ(level->getGameState(), GAME_STATE_LOST_CANDY);
    EXPECT_EQ(sounds(), std::vector<std::string>{kCrash});
    ColorLayer* dialog = level->getMessageDialog();
    ASSERT_NE(dialog, nullptr);
    // Later contacts change nothing: no second sound, no second dialog.
    GroundSprite* ground = GroundSprite::create(ResManager::getInstance()->getFrameNameGround_1_01());
    // The ground sprite gets its body by hand here, since touch() needs a shape to build the
    // contact from.
    PhysicsBody* body = PhysicsBody::createBox(Size(384, 40), GameBodies::bodyMaterial());
    GameBodies::makeGroundBody(body);
    ground->setPhysicsBody(body);
    touch(put(ground));
    touch(put(StaticObstacleSprite::create(OBSTACLE_TYPE_WHITE)));
    EXPECT_EQ(sounds().size(), 1u);
    EXPECT_EQ(level->getMessageDialog(), dialog);

    frames(7);  // 0.117 s
    EXPECT_EQ(level->getTom()->getSpriteFrame()->name, "res/common/tom.png");
    // Frame 8 is at 0.133 s, so the hero's picture changes between 0.117 s and that.
    frames(1);
    EXPECT_EQ(level->getTom()->getSpriteFrame()->name, "res/common/tom_black_out.png");
    frames(78 - 8);  // 1.3 s: the dialog has not begun to show
    EXPECT_EQ(dialog->getOpacity(), 0);
    // Frame 80 is at 1.33 s, just after the fade has begun.
    frames(2);
    EXPECT_GT(dialog->getOpacity(), 0);
    // Cascading is on during the fade so the panel fades in with the backdrop. It has to go off at
    // the end, or the panel would stay as faint as the 138 backdrop.
    EXPECT_TRUE(dialog->isCascadeOpacityEnabled());
    frames(132 - 80);  // 2.2 s: fully shown, the panel at full opacity over a 138 backdrop
    EXPECT_EQ(dialog->getOpacity(), 138);
    EXPECT_FALSE(dialog->isCascadeOpacityEnabled());
    EXPECT_EQ(messagePanel()->getDisplayedOpacity(), 255);
    // The course stands still after the crash.
    const float x = level->getAwakeSlides().front()->getPositionX();
    seconds(1.0f);
    EXPECT_EQ(level->getAwakeSlides().front()->getPositionX(), x);
}

TEST_F(LevelSceneTest, MessageFitsTheOutcome) {
    struct Case {
        int level, eaten;
        const char* text;
        const char* button;
    } cases[] = {
        {1, 0, "Lost！You don't eat any candy.", "Try Again"},
        {1, 1, "Lost！Only eat 1 candy, less than 12.", "Try Again"},
        {1, 5, "Lost！Only eat 5 candies, less than 12.", "Try Again"},
        {1, 11, "Lost！Only eat 11 candies, less than 12.", "Try Again"},
        {1, 12, "Lost！Haven't run 150km.", "Try Again"},
        {2, 20, "Lost！Haven't run 210km.", "Try Again"},
    };
    // Candies are judged before distance: the text names the kilometres only once the goal is met.
    // One candy has its own singular wording.
    for (const Case& c : cases) {
        SceneController::instance().reset();
        launch(c.level);
        startRun();
        eat(c.eaten);
        touch(put(StaticObstacleSprite::create(OBSTACLE_TYPE_WHITE)));
        EXPECT_EQ(messageText(), c.text) << c.eaten;
        EXPECT_EQ(messageButton()->getTitleText(), c.button);
        EXPECT_EQ(findChild<Label>(messagePanel())->getDimensions(), Size(258, 58));
    }
}

TEST_F(LevelSceneTest, TheFlagWinsWithEnoughCandiesAndSavesTheNextLevel) {
    struct Case {
        int level, eaten;
        GameState state;
        int saved;
        const char* flagText;
        const char* message;
        const char* button;
    } cases[] = {
        {1, 12, GAME_STATE_WON_LEVEL, 2, "Victory", "Great, you have won! Next level is more fun!", "Next Level"},
        {1, 11, GAME_STATE_LOST_CANDY, 1, "Lost", "Lost！Only eat 11 candies, less than 12.", "Try Again"},
        {2, 18, GAME_STATE_WON_FINAL, 1, "Victory", "Great, you have won all the levels!", "Play Again"},
    };
    for (const Case& c : cases) {
        SceneController::instance().reset();
        // The saved level starts as the one being played, so the check after the flag shows what
        // the win changed: level 1 won saves 2, level 2 won goes back to 1, and a loss leaves it
        // alone.
        SettingsStore::instance().setInt(DataHelper::KEY_LEVEL, c.level);
        SettingsStore::instance().flush();
        launch(c.level);
        startRun();
        eat(c.eaten);
        // Gives the hero time to grow, to 0.797 with 11 candies and 0.826 with 12 in level 1, so
        // that his return to 0.478 later can be seen.
        seconds(0.5f);
        EXPECT_GT(level->getTom()->getScale(), 0.7f);
        FlagSprite* flag = put(FlagSprite::create(), Vec2(288, 296));
        touch(flag);
        EXPECT_EQ(level->getGameState(), c.state);
        EXPECT_EQ(DataHelper::getLevel(), c.saved);
        // The flag fills the bar whatever distance was run; here the course has moved for just
        // half a second. It does so for a loss too.
        EXPECT_EQ(level->getProgressSlider()->getValue(), level->getProgressMaxValue());
        // With his body off, the physics no longer moves the hero, and the closing animation alone
        // decides where he stands.
        EXPECT_FALSE(level->getTom()->getPhysicsBody()->isEnabled());
        // The cloth comes down between 1.5 and 2.0 s.
        seconds(1.5f);
        EXPECT_NEAR(flag->getFlag()->getPositionY(), 41, 0.01f);
        seconds(0.5f);
        // The cloth has come down 84 points, from 41 to -43.
        EXPECT_EQ(flag->getFlag()->getPosition(), Vec2(41, -43));
        // At 3.0 s the hero stands at the foot of the pole, back to his first size.
        seconds(1.0f);
        // For the flag at (288, 296) the hero ends at (264.5, 242).
        EXPECT_NEAR(level->getTom()->getPositionX(), 288 - 23.5f, 1e-3f);
        EXPECT_NEAR(level->getTom()->getPositionY(), 296 + 42 - 96, 1e-3f);
        EXPECT_FLOAT_EQ(level->getTom()->getScale(), 0.478f);
        // The waits add up from the moment of the touch: 1.5, 2.0, 3.0 and now 3.6 s, then 5.35
        // and 6.2 s below. Changing one shifts every check after it.
        seconds(0.6f);  // the flag's label is changing
        EXPECT_EQ(flag->getLabel()->getString(), c.flagText);
        ASSERT_NE(level->getMessageDialog(), nullptr);
        EXPECT_EQ(level->getMessageDialog()->getOpacity(), 0);
        seconds(5.3f - 3.6f + 0.05f);
        EXPECT_GT(level->getMessageDialog()->getOpacity(), 0);
        seconds(6.2f - 5.35f);
        EXPECT_FALSE(level->getMessageDialog()->isCascadeOpacityEnabled());
        EXPECT_EQ(messageText(), c.message);
        EXPECT_EQ(messageButton()->getTitleText(), c.button);
        const std::vector<std::string> played = sounds();
        // Reaching the flag with too few candies is a loss, but not a crash, so the crash sound
        // stays out in each case.
        EXPECT_EQ(std::count(played.begin(), played.end(), kCrash), 0);
    }
}

TEST_F(LevelSceneTest, StartButtonClosesTheTipDialogAndTheRunStartsLater) {
    launch(1);
    // Pressed and released beside it: a click, and the dialog stays.
    pressAndRelease(startButton(), false);
    // The click comes with the press, while closing the dialog waits for a release over the
    // button.
    EXPECT_EQ(sounds(), std::vector<std::string>{kClick});
    // Longer than the whole closing takes, so a dialog that had begun to close would be gone by
    // now.
    seconds(2.0f);
    EXPECT_EQ(level->getGameState(), GAME_STATE_READY);
    ASSERT_NE(level->getTipDialog(), nullptr);

    pressAndRelease(startButton());
    seconds(0.5f);
    EXPECT_LT(level->getTipDialog()->getOpacity(), 138);
    pressAndRelease(startButton());  // again during the fade: it starts over from here
    // 69 frames after the second press the run has not begun, though 1.65 s have passed since the
    // first. Without the restart it would already be under way.
    seconds(1.15f);
    EXPECT_EQ(level->getGameState(), GAME_STATE_READY);
    // This makes 73 frames, so the run starts between 1.15 and 1.22 s after the press that
    // counted.
    frames(4);
    EXPECT_EQ(level->getGameState(), GAME_STATE_RUNNING);
    EXPECT_EQ(level->getTipDialog(), nullptr);
    EXPECT_TRUE(level->getTom()->getPhysicsBody()->isGravityEnabled());
    // The hero now falls.
    const float y = level->getTom()->getPositionY();
    seconds(0.2f);
    // A fall of 0.2 s at 790 points per second squared is about 16 points.
    EXPECT_LT(level->getTom()->getPositionY(), y);
}

TEST_F(LevelSceneTest, SoundButtonWorksUnderTheDialogsAndIsRemembered) {
    launch(1);
    Button* button = level->getSoundButton();
    EXPECT_EQ(button->getNormalFrame()->name, "res/common/button_sound.png");
    pressAndRelease(button);  // over the tip dialog
    EXPECT_EQ(sounds(), std::vector<std::string>{kClick});  // clicked before it went silent
    EXPECT_TRUE(SoundManager::getInstance()->getSilent());
    EXPECT_EQ(button->getNormalFrame()->name, "res/common/button_silent.png");
    EXPECT_EQ(button->getPressedFrame()->name, "res/common/button_silent_pressed.png");
    EXPECT_EQ(level->getTipDialog()->getOpacity(), 138);  // the press did not reach the dialog

    restartManagers();  // a new process reads the saved choice
    EXPECT_TRUE(SoundManager::getInstance()->getSilent());
    // The old scene goes first, so the button checked next is a new one that takes its picture
    // from the saved choice.
    SceneController::instance().reset();
    launch(1);
    EXPECT_EQ(level->getSoundButton()->getNormalFrame()->name, "res/common/button_silent.png");
    startRun();
    touch(put(StaticObstacleSprite::create(OBSTACLE_TYPE_WHITE)));
    // Past the 2.2 s at which the message dialog is fully shown.
    seconds(2.5f);
    SoundEffectPlayer::instance().clearLogs();
    pressAndRelease(level->getSoundButton());  // over the message dialog: silent press, no click
    EXPECT_TRUE(sounds().empty());
    EXPECT_FALSE(SoundManager::getInstance()->getSilent());
    EXPECT_EQ(level->getSoundButton()->getNormalFrame()->name, "res/common/button_sound.png");
}

TEST_F(LevelSceneTest, TheMessageButtonTakesTouchesOnlyOnceTheDialogIsFullyShown) {
    launch(1);
    startRun();
    touch(put(StaticObstacleSprite::create(OBSTACLE_TYPE_WHITE)));
    BaseLevelScene* old = level;
    SoundEffectPlayer::instance().clearLogs();
    // Still invisible at 0.6 s, fading in at 1.75 s, a frame short of fully shown at 2.18 s.
    for (float at : {0.6f, 1.15f, 0.43f}) {
        // The waits add up to 36, 105 and 131 frames after the crash; the dialog is fully shown at
        // frame 132.
        seconds(at);
        pressAndRelease(messageButton());
        // Neither a click nor a highlight: the press never reached the button, rather than
        // reaching it and being ignored on release.
        EXPECT_TRUE(sounds().empty()) << at;
        EXPECT_FALSE(messageButton()->isHighlighted());
    }
    frames(3);
    EXPECT_EQ(gametest::runningLevel(), old);
    EXPECT_FALSE(level->getMessageDialog()->isCascadeOpacityEnabled());  // now fully shown
    pressAndRelease(messageButton());
    EXPECT_EQ(sounds(), std::vector<std::string>{kClick});
    // 70 frames are 1.17 s, past the middle of the 2.1 s fade at frame 63, from where the new
    // scene counts as shown.
    frames(70);
    EXPECT_NE(gametest::runningLevel(), old);
}

TEST_F(LevelSceneTest, MessageButtonsClickOnPressAndActOnRelease) {
    launch(1);
    startRun();
    touch(put(StaticObstacleSprite::create(OBSTACLE_TYPE_WHITE)));
    seconds(2.5f);
    SoundEffectPlayer::instance().clearLogs();
    BaseLevelScene* old = level;
    pressAndRelease(messageButton(), false);
    EXPECT_EQ(sounds(), std::vector<std::string>{kClick});
    frames(2);
    EXPECT_EQ(gametest::runningLevel(), old);  // released beside it: nothing
    pressAndRelease(messageButton());
    frames(70);  // past the middle of the 2.1 s fade
    // Read afresh, because `level` still points at the scene being left.
    BaseLevelScene* fresh = gametest::runningLevel();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    // The run was lost, so the button leads to the same level again, with the score and the tip
    // dialog as at a first launch.
    EXPECT_EQ(fresh->getGameLevel(), GAME_LEVEL_1);
    EXPECT_EQ(fresh->getGameState(), GAME_STATE_READY);
    EXPECT_EQ(fresh->getScore(), 0);
    EXPECT_NE(fresh->getTipDialog(), nullptr);
}

}  // namespace
