// The application shell: launch, texts in both languages, saved settings, sound.
#include "game_test_support.h"

#include <fstream>

#include "app/GameApplication.h"
#include "core/TextFormat.h"
#include "core/file_waits.h"
#include "play/PlayProbe.h"
#include "scenes/BaseLevelScene.h"
#include "scenes/LevelScene.h"
#include "scenes/LevelScene_1.h"
#include "services/DataHelper.h"
#include "services/ResManager.h"
#include "services/SoundManager.h"
#include "sprites/TomSprite.h"
#include "engine/await_files.h"

using namespace engine;
using gametest::GameTest;

namespace {

using AppTest = GameTest;

// The frames stand on either side of each limit: a height of 682 still takes the small set and 683
// the medium one, 1365 the medium and 1366 the large. The last three are ordinary screen sizes
// well away from the limits.
TEST_F(AppTest, LaunchPicksThePictureSetByTheScreenHeight) {
    struct Case {
        Size frame;
        const char* directory;
        float scale;
    } cases[] = {
        {{384, 682}, "res_small", 1},    {{384, 683}, "res_medium", 2},  {{768, 1365}, "res_medium", 2},
        {{768, 1366}, "res_large", 4},   {{720, 1280}, "res_medium", 2}, {{1080, 1920}, "res_large", 4},
        {{480, 800}, "res_medium", 2},
    };
    for (const Case& c : cases) {
        // The controller is shared by the whole process, so each case clears it first and then
        // gives it a view of its own size, which has to be in place before the application starts.
        SceneController::instance().reset();
        SceneController::instance().setView(std::make_unique<HeadlessView>(c.frame));
        GameApplication app;
        ASSERT_TRUE(app.start()) << c.frame.height;
        EXPECT_EQ(FileUtils::instance().getSearchPaths(), std::vector<std::string>{c.directory}) << c.frame.height;
        EXPECT_EQ(SceneController::instance().getContentScaleFactor(), c.scale) << c.frame.height;
        // The design size stays the same for every picture set; only the content scale tells the
        // sets apart.
        EXPECT_EQ(SceneController::instance().getDesignResolutionSize(), Size(384, 682));
        EXPECT_FLOAT_EQ(static_cast<float>(SceneController::instance().getAnimationInterval()), 1.0f / 60.0f);
        EXPECT_FALSE(SceneController::instance().isDisplayStats());
    }
    // The strict thresholds on their own.
    EXPECT_STREQ(GameApplication::chooseResource(682).directory, "res_small");
    EXPECT_STREQ(GameApplication::chooseResource(1365).directory, "res_medium");
    EXPECT_EQ(GameApplication::contentScaleOf(RESOURCE_LARGE), 4.0f);
    // A page names the one set it fetched; that one wins over the frame's height,
    // and a name that is no set leaves the choice to the height.
    EXPECT_STREQ(GameApplication::resourceNamed({{"pictures", "res_large"}}, 844).directory, "res_large");
    // The height alone would take the large set for 2532, as the last check here shows, so getting
    // the small one proves that the name decided.
    EXPECT_STREQ(GameApplication::resourceNamed({{"pictures", "res_small"}}, 2532).directory, "res_small");
    EXPECT_STREQ(GameApplication::resourceNamed({{"pictures", "res_huge"}}, 844).directory, "res_medium");
    EXPECT_STREQ(GameApplication::resourceNamed({}, 2532).directory, "res_large");
}

/// A node's box in world (design) coordinates.
Rect worldBox(const Node* node) {
    // Two opposite corners are converted and the box is rebuilt from the smaller coordinates and
    // the absolute differences, so its size stays positive even for a mirrored node. Two corners
    // are enough as long as the node's sides stay parallel to the axes.
    const Size s = node->getContentSize();
    const Vec2 a = node->convertToWorldSpace(Vec2(0, 0)), b = node->convertToWorldSpace(Vec2(s.width, s.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// Touching edges count as inside, and so does an overhang of up to a hundredth of a unit, which
// absorbs the rounding of float conversions.
bool inside(const Rect& inner, const Rect& outer) {
    constexpr float e = 0.01f;
    return inner.minX() >= outer.minX() - e && inner.maxX() <= outer.maxX() + e && inner.minY() >= outer.minY() - e &&
           inner.maxY() <= outer.maxY() + e;
}

// With each box inside the other, all four edges agree to within the same hundredth.
bool same(const Rect& a, const Rect& b) { return inside(a, b) && inside(b, a); }

// At 9:16 the height sets the scale: 682 * 720 / 1280 leaves 383.625 of the 384 points visible, a
// loss of less than a fifth of a point on each side. The wide window comes to the same figure,
// because its column of 405 pixels is 9/16 of its height of 720.
TEST_F(AppTest, TallPhonesSeeTheWholeWidthWithTheHudInItsCornerAndTheDialogsInside) {
    // Screens taller than 9:16 keep all 384 points across; 9:16 fills and
    // crops as it always did, and so does the portrait column that a wide
    // desktop window gives the game (405 x 720 pixels of it).
    struct Case {
        Size frame;
        float visibleWidth;
    } cases[] = {
        {{1080, 2400}, 384}, {{1170, 2532}, 384}, {{1082, 2402}, 384}, {{720, 1280}, 682 * 720 / 1280.0f},
        {{1280, 720}, 682 * 405 / 720.0f},
    };
    for (const Case& c : cases) {
        SceneController::instance().reset();
        SceneController::instance().setView(std::make_unique<HeadlessView>(c.frame));
        GameApplication app;
        ASSERT_TRUE(app.start());
        BaseLevelScene* level = gametest::runningLevel();
        ASSERT_NE(level, nullptr);
        // Positions are measured against the visible rectangle and not the design size, since the
        // two differ as soon as the screen crops.
        const Viewport v = SceneController::instance().getViewport();
        const Rect visible(v.visibleOrigin, v.visibleSize);
        const std::string at = std::to_string(static_cast<int>(c.frame.width)) + "x" +
                               std::to_string(static_cast<int>(c.frame.height));
        EXPECT_NEAR(visible.size.width, c.visibleWidth, 0.01f) << at;
        // The HUD hangs 3 points from the visible top-left corner, all of it on the screen.
        EXPECT_EQ(worldBox(level->getSliderPanel()).origin.x, visible.minX() + 3) << at;
        // Design coordinates grow upwards, so the top edge is maxY and the gap of 3 points is
        // taken off it.
        EXPECT_NEAR(worldBox(level->getSliderPanel()).maxY(), visible.maxY() - 3, 0.01f) << at;
        // The casts give the braced list a single element type; the getters return pointers to
        // different classes, from which the loop could not deduce one.
        for (const Node* hud : {static_cast<const Node*>(level->getSliderPanel()), static_cast<const Node*>(level->getSoundButton()),
                                static_cast<const Node*>(level->getLevelPanel()), static_cast<const Node*>(level->getScoreLabel())})
            EXPECT_TRUE(inside(worldBox(hud), visible)) << at;
        // Each dialog's backdrop dims exactly the screen; its panel lies wholly on it.
        EXPECT_TRUE(same(worldBox(level->getTipDialog()), visible)) << at;
        // The panel is reached as the dialog's first child, so this check relies on it standing
        // first among the children.
        EXPECT_TRUE(inside(worldBox(level->getTipDialog()->getChildren()[0]), visible)) << at;
        // The dialog is asked for directly, so no run has to be played and lost to see it.
        level->showMessageDialog(GAME_STATE_LOST_CANDY, 0);
        EXPECT_TRUE(same(worldBox(level->getMessageDialog()), visible)) << at;
        EXPECT_TRUE(inside(worldBox(level->getMessageDialog()->getChildren()[0]), visible)) << at;
    }
}

/// A node's box in frame pixels as the viewport draws it now.
Rect pixelBox(const Node* node, const Viewport& v) {
    // The viewport is passed in rather than fetched, so the caller decides which state of the
    // frame is meant. After a change of size it has to be read again, or the box comes out in
    // pixels of the old frame. Smaller coordinates and absolute differences keep the box valid if
    // the mapping turns the vertical axis over.
    const Rect world = worldBox(node);
    const Vec2 a = v.designToPixel(world.origin), b = v.designToPixel(Vec2(world.maxX(), world.maxY()));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// Every change of shape is tried at three moments, each with a newly launched game: start at the
// first size, bring the game to the moment, resize the live view, then measure where everything
// landed.
TEST_F(AppTest, AFrameThatChangesShapeKeepsEveryNodeOnTheScreenAndTheRunGoingOn) {
    // Phones turned both ways (a page's canvas becomes a portrait column on
    // a phone's side), a 2x phone's page moved to a 3x one, a desktop window
    // resized: at the tip dialog, in a run and at the message dialog.
    struct Case {
        const char* change;
        Size from, to;
    } cases[] = {
        {"390x844 3x upright, turned", {1170, 2532}, {658, 1170}},
        {"390x844 3x on its side, turned upright", {658, 1170}, {1170, 2532}},
        {"360x640 2x to 390x844 3x", {720, 1280}, {1170, 2532}},
        {"desktop 1280x720 to 720x1280", {1280, 720}, {720, 1280}},
        {"desktop 720x1280 to 1280x720", {720, 1280}, {1280, 720}},
    };
    for (const Case& c : cases) {
        for (const char* moment : {"tip dialog", "run", "message dialog"}) {
            const std::string at = std::string(c.change) + ", " + moment;
            SceneController& controller = SceneController::instance();
            controller.reset();
            // The picture set of this frame from the start, as a fresh process has it.
            SpriteFrameCache::instance().removeAll();
            // The starting heights call for different sets, 2532 for the large one and 1170 for
            // the medium, so frames left in the cache by the round before would belong to the
            // wrong pictures. The cache, the search path and the managers are therefore all
            // renewed before the launch.
            FileUtils::instance().setSearchPaths({GameApplication::chooseResource(c.from.height).directory});
            restartManagers("en");
            // The plain pointer is kept only to resize the view later. The controller owns the
            // view from the next line on, so it must not be deleted here or used once the
            // controller has let it go.
            auto* view = new HeadlessView(c.from);
            controller.setView(std::unique_ptr<View>(view));
            GameApplication app;
            ASSERT_TRUE(app.start());
            BaseLevelScene* level = gametest::runningLevel();
            ASSERT_NE(level, nullptr);
            const std::string m = moment;
            if (m != "tip dialog") {
                // The start button, as a player presses it: the run starts once the dialog has faded.
                pressAndRelease(scripted::tipStartButton());
                // The wait is capped at 300 frames, so a dialog that never gives way ends in the
                // failed assertion below instead of an endless loop.
                for (int i = 0; i < 300 && level->getGameState() != GAME_STATE_RUNNING; ++i) frames(1);
                ASSERT_EQ(level->getGameState(), GAME_STATE_RUNNING) << at;
            }
            if (m == "message dialog") level->showMessageDialog(GAME_STATE_LOST_CANDY, 0);
            frames(2);

            view->setFrameSize(c.to);
            frames(1);
            // Read only after the resize and a frame, so that the boxes below are measured in the
            // new frame's pixels.
            const Viewport v = controller.getViewport();
            const Rect screen(0, 0, c.to.width, c.to.height);
            std::vector<const Node*> parts = {level->getSliderPanel(), level->getSoundButton(), level->getLevelPanel(),
                                              level->getScoreLabel(), level->getCandyScoreIcon()};
            // Null during a run, when no dialog is expected; the checks on panel and backdrop are
            // then skipped.
            ColorLayer* dialog = m == "tip dialog" ? level->getTipDialog()
                                 : m == "message dialog" ? level->getMessageDialog()
                                                         : nullptr;
            if (dialog) parts.push_back(dialog->getChildren()[0]);
            // A pixel of slack: 9:16 itself crops a fifth of a point off each side.
            const Rect onScreen(-1, -1, c.to.width + 2, c.to.height + 2);
            for (const Node* part : parts) {
                const Rect box = pixelBox(part, v);
                EXPECT_TRUE(inside(box, onScreen)) << at << ": " << box.minX() << "," << box.minY() << " "
                                                   << box.size.width << "x" << box.size.height;
            }
            // A dialog's backdrop dims all of the game's area; the rest of the
            // frame is the quiet surround, never undimmed sky.
            if (dialog) {
                const Rect dimmed = pixelBox(dialog, v);
                // The backdrop is held against the game's area and not the whole frame: in a
                // window of 1280 x 720 the area is a column only 405 pixels wide.
                EXPECT_NEAR(dimmed.minX(), v.area.minX(), 1) << at;
                EXPECT_NEAR(dimmed.maxX(), v.area.maxX(), 1) << at;
                EXPECT_NEAR(dimmed.minY(), v.area.minY(), 1) << at;
                EXPECT_NEAR(dimmed.maxY(), v.area.maxY(), 1) << at;
            }
            EXPECT_TRUE(inside(v.area, screen)) << at;
            if (m == "run") {
                ASSERT_EQ(level->getGameState(), GAME_STATE_RUNNING) << at;
                // Both values are taken before the tap, to show afterwards that it counted exactly
                // once and that the run still moves forward.
                const int taps = level->getTaps();
                const float progress = level->getProgressSlider()->getValue();
                // The spot is chosen in pixels of the new frame and turned into design points by
                // the new viewport, since tapAt is given design points.
                tapAt(v.pixelToDesign(Vec2(v.area.midX(), v.area.maxY() - 20)));
                frames(2);
                EXPECT_EQ(level->getTaps(), taps + 1) << at;
                EXPECT_EQ(level->getGameState(), GAME_STATE_RUNNING) << at;
                EXPECT_GT(level->getProgressSlider()->getValue(), progress) << at;
            }
            controller.end();
        }
    }
}

TEST_F(AppTest, LaunchStartsTheSavedLevelAndLevelOneForAnythingElse) {
    // Only the first entry names its type, which fixes the element type of the list for the
    // others. Of the stored values only 2 leads anywhere but level 1; 7 and -3 are levels that do
    // not exist.
    for (auto [stored, expected] : {std::pair{0, 1}, {1, 1}, {2, 2}, {7, 1}, {-3, 1}}) {
        SceneController::instance().reset();
        SceneController::instance().setView(std::make_unique<HeadlessView>(Size(720, 1280)));
        // Zero means that nothing is saved, so it is not written. That case has to come first: the
        // loop never clears the store, and a level saved by an earlier case would still be there.
        if (stored != 0) {
            SettingsStore::instance().setInt(DataHelper::KEY_LEVEL, stored);
            SettingsStore::instance().flush();
        }
        GameApplication app;
        ASSERT_TRUE(app.start());
        BaseLevelScene* level = gametest::runningLevel();
        ASSERT_NE(level, nullptr) << stored;
        EXPECT_EQ(level->getGameLevel(), expected) << "stored " << stored;
    }
}

// The check installed below plays the platform: it records each question in `asked` and answers
// COMING until `here` is set. Setting the flag starts nothing by itself; the test then calls
// runSettled, which asks again and lets the waiting work go on.
TEST_F(AppTest, ALevelWhoseSheetsAreOnTheirWayIsMadeOnceTheyCome) {
    // A platform that fetches sheets after the start (a page) and says when they are here.
    namespace waits = engine::platform::waits;
    // The check refers to local variables of this test, so it must not outlive it. A destructor
    // removes it and the pending waits even when a failed ASSERT leaves the test early.
    struct Forget {
        ~Forget() {
            waits::clear();
            waits::setArrivalCheck(nullptr);
        }
    } forget;
    bool here = false;
    std::vector<std::vector<std::string>> asked;
    waits::setArrivalCheck([&](const std::vector<std::string>& files) {
        asked.push_back(files);
        return here ? waits::Arrival::HERE : waits::Arrival::COMING;
    });
    SettingsStore::instance().setInt(DataHelper::KEY_LEVEL, 2);
    SettingsStore::instance().flush();
    SceneController::instance().setView(std::make_unique<HeadlessView>(Size(720, 1280)));
    GameApplication app;
    // Waiting is not a failure: start succeeds here although no scene is running yet.
    ASSERT_TRUE(app.start());
    EXPECT_EQ(SceneController::instance().getRunningScene(), nullptr) << "a scene before its sheets came";
    EXPECT_TRUE(engine::platform::waitingForFiles());
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), levelSheets(2));

    here = true;
    // The result is false even though this very call makes the level, so false must not be read as
    // an error.
    EXPECT_FALSE(waits::runSettled());
    BaseLevelScene* level = gametest::runningLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getGameLevel(), GAME_LEVEL_2);

    // The next level waits the same; pressed twice meanwhile, it fades in once.
    here = false;
    // Level 2 is the last one, so the next is level 1 again, as the sheets asked for below
    // confirm.
    level->nextLevel();
    level->nextLevel();
    frames(10);
    EXPECT_EQ(gametest::runningLevel(), level) << "the level was left before the next one's sheets came";
    EXPECT_EQ(asked.back(), levelSheets(1));
    here = true;
    // Counted before the waits are settled: one waiting press asks one more question, while two
    // waiting presses would have brought the count to before + 2.
    const std::size_t before = asked.size();
    EXPECT_FALSE(waits::runSettled());
    EXPECT_EQ(asked.size(), before + 1) << "the second press waited too";
    // Time for the fade to end, so that the level found afterwards is the new one.
    seconds(2.5f);
    ASSERT_NE(gametest::runningLevel(), nullptr);
    EXPECT_EQ(gametest::runningLevel()->getGameLevel(), GAME_LEVEL_1);
}

TEST_F(AppTest, ALevelWithMissingPicturesIsNotStarted) {
    // A picture set with the common sheet only: no level can build its course.
    const std::filesystem::path root = _settings / "assets";
    std::filesystem::create_directories(root / "res_small");
    for (const char* file : {"common.plist", "common.png"})
        std::filesystem::copy_file(std::filesystem::path(PELMORA_TEST_ASSETS) / "res_small" / file,
                                   root / "res_small" / file);
    FileUtils::instance().setAssetRoot(root.string());
    // Frames cached by earlier tests could still supply the missing pictures, so the cache is
    // emptied once the new root is set and before the managers start again.
    SpriteFrameCache::instance().removeAll();
    restartManagers();
    // The failures below are intended, so the log is silenced until the end of the test.
    setLogQuiet(true);
    // A failed level still gives a scene and not a null pointer. Callers have to ask levelOf
    // whether there is a level in it.
    Scene* scene = LevelScene_1::create();
    EXPECT_EQ(levels::levelOf(scene), nullptr);  // the scene comes back empty
    EXPECT_EQ(scene->getChildrenCount(), 0u);

    // A height of 682 picks res_small, the only folder that exists under the temporary root.
    SceneController::instance().setView(std::make_unique<HeadlessView>(Size(384, 682)));
    GameApplication app;
    EXPECT_FALSE(app.start());
    EXPECT_EQ(SceneController::instance().getRunningScene(), nullptr);
    setLogQuiet(false);
}

TEST_F(AppTest, BackgroundStopsTheFrameLoopAndForegroundRestartsIt) {
    SceneController::instance().setView(std::make_unique<HeadlessView>(Size(720, 1280)));
    GameApplication app;
    ASSERT_TRUE(app.start());
    app.onBackground();
    EXPECT_FALSE(SceneController::instance().isAnimating());
    app.onForeground();
    EXPECT_TRUE(SceneController::instance().isAnimating());
    // Neither the launch nor the trip to the background and back may play an effect.
    EXPECT_TRUE(sounds().empty());
}

TEST_F(AppTest, TextsFollowTheDeviceLanguage) {
    for (const char* zh : {"zh_CN", "zh_TW"}) {
        restartManagers(zh);
        ResManager* res = ResManager::getInstance();
        EXPECT_EQ(res->getStringStart(), "开始") << zh;
        EXPECT_EQ(res->getStringWinFinal(), "太棒了，赢了所有关卡了！再玩一回吧！");
        EXPECT_EQ(res->getStringNoCandy(), "输了！一颗糖也没吃到。");
        // Chinese needs no plural, so both getters give the same text here, while the English ones
        // must differ.
        EXPECT_STREQ(res->getFormatLostCandy(), res->getFormatLostCandys());
        EXPECT_EQ(formatText(res->getFormatLevel(), {2}), "第2关");
    }
    // Any language other than Chinese among these, Japanese and French included, gets the English
    // texts.
    for (const char* other : {"ja_JP", "fr_FR", "en_US"}) {
        restartManagers(other);
        ResManager* res = ResManager::getInstance();
        EXPECT_EQ(res->getStringStart(), "Start") << other;
        EXPECT_EQ(res->getStringTipTap(), "Tap screen to jump up");
        EXPECT_EQ(res->getStringNoCandy(), "Lost！You don't eat any candy.");  // full-width mark, no space
        EXPECT_STRNE(res->getFormatLostCandy(), res->getFormatLostCandys());
    }
}

TEST_F(AppTest, EveryTextInBothLanguages) {
    struct Row {
        std::string (ResManager::*get)() const;
        const char* en;
        const char* zh;
    } rows[] = {
        {&ResManager::getStringStart, "Start", "开始"},
        {&ResManager::getStringTipTap, "Tap screen to jump up", "点击屏幕向上跳动"},
        {&ResManager::getStringWinLevel, "Great, you have won! Next level is more fun!", "太棒了，赢了！下一关更有趣！"},
        {&ResManager::getStringWinFinal, "Great, you have won all the levels!", "太棒了，赢了所有关卡了！再玩一回吧！"},
        {&ResManager::getStringNextLevel, "Next Level", "下一关"},
        {&ResManager::getStringRetry, "Try Again", "再试一次"},
        {&ResManager::getStringReplay, "Play Again", "再玩一回"},
        {&ResManager::getStringEnd, "End", "终点"},
        {&ResManager::getStringVictory, "Victory", "胜利"},
        {&ResManager::getStringLost, "Lost", "失败"},
        {&ResManager::getStringNoCandy, "Lost！You don't eat any candy.", "输了！一颗糖也没吃到。"},
    };
    // Numbers are filled in by position, so both languages must name them in the same order: in
    // the two candy losses, first the candies eaten and then the candies needed.
    struct Format {
        const char* (ResManager::*get)() const;
        const char* en;
        const char* zh;
    } formats[] = {
        {&ResManager::getFormatLevel, "Level %i", "第%i关"},
        {&ResManager::getFormatScore, "%i / %i+", "%i / %i+"},
        {&ResManager::getFormatKm, "%ikm", "%ikm"},
        {&ResManager::getFormatKmTip, "Run %ikm", "跑完%ikm"},
        {&ResManager::getFormatCandyTip, "Eat %i candies or more", "吃够%i颗糖"},
        {&ResManager::getFormatLostCandy, "Lost！Only eat %i candy, less than %i.", "输了！只吃了%i颗糖，不够%i颗。"},
        {&ResManager::getFormatLostCandys, "Lost！Only eat %i candies, less than %i.", "输了！只吃了%i颗糖，不够%i颗。"},
        {&ResManager::getFormatLostKm, "Lost！Haven't run %ikm.", "输了！没有跑完%ikm。"},
    };
    for (bool chinese : {false, true}) {
        restartManagers(chinese ? "zh" : "en");
        const ResManager& res = *ResManager::getInstance();
        for (const Row& r : rows) EXPECT_EQ((res.*r.get)(), chinese ? r.zh : r.en);
        // These getters return C strings, so the contents are compared; a plain equality check
        // would compare addresses.
        for (const Format& f : formats) EXPECT_STREQ((res.*f.get)(), chinese ? f.zh : f.en);
    }
}

TEST_F(AppTest, FormatsFillPlaceholdersInOrderAndNothingElse) {
    EXPECT_EQ(formatText("Level %i", {2}), "Level 2");
    EXPECT_EQ(formatText("%i / %i+", {3, 12}), "3 / 12+");
    EXPECT_EQ(formatText("%ikm", {150}), "150km");
    // Traced through: the first %i takes -1. The next percent sign is copied as it is, because a
    // percent sign follows it and not an i, and the %i after it takes 2. %s and %n are copied
    // unchanged, and the last %i stays because no value is left.
    EXPECT_EQ(formatText("%i%%i %s %n %i", {-1, 2}), "-1%2 %s %n %i");  // only %i is ever read
    EXPECT_EQ(formatText(nullptr, {1}), "");
}

TEST_F(AppTest, FrameNamesAndTheirEdges) {
    ResManager* res = ResManager::getInstance();
    EXPECT_EQ(res->getFrameNameObstacle(OBSTACLE_TYPE_WHITE), "res/common/obstacle_white.png");
    EXPECT_EQ(res->getFrameNameObstacle(OBSTACLE_TYPE_ORANGE), "res/common/obstacle_orange.png");
    EXPECT_EQ(res->getFrameNameCandy(CANDY_TYPE_5), "res/common/candy_5.png");
    // Numbers just outside the range, 0 and 3 here and 0 and 6 for the candies, give an empty name
    // instead of the name of a picture that does not exist.
    for (int bad : {0, 3}) EXPECT_EQ(res->getFrameNameObstacle(static_cast<ObstacleType>(bad)), "");
    for (int bad : {0, 6}) EXPECT_EQ(res->getFrameNameCandy(static_cast<CandyType>(bad)), "");
    // Each level's ground is split over two folders, and the checks sit at the seam: level 1
    // changes folder between 21 and 22, level 2 between 22 and 23.
    EXPECT_EQ(res->getFrameNameGround_1_01(), "res/level_1_1/ground_1_01.png");
    EXPECT_EQ(res->getFrameNameGround_1_21(), "res/level_1_1/ground_1_21.png");
    EXPECT_EQ(res->getFrameNameGround_1_22(), "res/level_1_2/ground_1_22.png");
    EXPECT_EQ(res->getFrameNameGround_2_22(), "res/level_2_1/ground_2_22.png");
    EXPECT_EQ(res->getFrameNameGround_2_23(), "res/level_2_2/ground_2_23.png");
    EXPECT_EQ(res->getFrameNameGround_2_44(), "res/level_2_2/ground_2_44.png");
    EXPECT_EQ(CLOUD_LINE_Y, 466.0f);
    EXPECT_EQ(GROUND_LINE_Y, 119.0f);
}

TEST_F(AppTest, SettingsDefaultsSurviveARestartAndTheSoundButtonFollowsAtOnce) {
    EXPECT_FALSE(DataHelper::getSilent());
    EXPECT_EQ(DataHelper::getLevel(), 1);
    SoundManager* sound = SoundManager::getInstance();
    ResManager* res = ResManager::getInstance();
    EXPECT_EQ(res->getFrameNameButtonSound(), "res/common/button_sound.png");
    sound->setSilent(true);
    // The same ResManager gives the new name without a restart, so the name follows the sound
    // setting at each call.
    EXPECT_EQ(res->getFrameNameButtonSound(), "res/common/button_silent.png");
    EXPECT_EQ(res->getFrameNameButtonSoundPressed(), "res/common/button_silent_pressed.png");
    sound->speakScoring();
    EXPECT_TRUE(sounds().empty());
    DataHelper::setLevel(GAME_LEVEL_2);

    restartManagers();  // as after a restart of the game
    EXPECT_TRUE(SoundManager::getInstance()->getSilent());
    EXPECT_EQ(DataHelper::getLevel(), 2);
    SoundManager::getInstance()->setSilent(false);
    SoundManager::getInstance()->speakScoring();
    // Exactly one entry: the effect asked for while silent was dropped, not kept for later.
    EXPECT_EQ(sounds(), std::vector<std::string>{"musics/speak_scoring.mp3"});
}

TEST_F(AppTest, ASettingsFileOfEarlierVersionsReadsAndIsWrittenAgainByteForByte) {
    // The bytes the game has always written for level 2 with the sound off.
    const std::string kept = "pelmora-settings 1\ni level 2\nb silent 1\nend 5beb2fbd\n";
    SettingsStore& store = SettingsStore::instance();
    // Opening a file for writing does not create its folder, so the folder has to exist first.
    std::filesystem::create_directories(store.getFolder());
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the managers read it. Binary mode keeps the line ends as they are on every platform.
    std::ofstream(store.filePath(), std::ios::binary) << kept;
    restartManagers();
    EXPECT_TRUE(DataHelper::getSilent());
    EXPECT_EQ(DataHelper::getLevel(), 2);
    // With the old file gone, whatever is read back below must have been written by the two
    // setters.
    std::filesystem::remove(store.filePath());
    // The sound is set before the level although the file lists the level first, so the order of
    // the lines does not depend on the order of the calls.
    DataHelper::setSilent(true);
    DataHelper::setLevel(GAME_LEVEL_2);
    // A missing file turns into an empty string and fails the comparison.
    EXPECT_EQ(FileUtils::readFile(store.filePath()).value_or(""), kept);
}

TEST_F(AppTest, SoundManagerPreloadsTheFourEffectsInOrder) {
    // Earlier preloads are wiped first, so the log holds only those of this restart; comparing
    // whole vectors checks their order and number too.
    SoundEffectPlayer::instance().clearLogs();
    restartManagers();
    EXPECT_EQ(SoundEffectPlayer::instance().getPreloadLog(),
              (std::vector<std::string>{"musics/speak_click_button.mp3", "musics/speak_colliding.mp3",
                                        "musics/speak_scoring.mp3", "musics/speak_touch_screen.mp3"}));
}

TEST_F(AppTest, RandomIntCoversItsRangeEvenly) {
    // Both ends belong to the range, which makes 258 - 210 + 1 = 49 possible values, one counter
    // for each.
    int counts[49] = {};
    for (int i = 0; i < 49000; ++i) {
        const int v = randomInt(210, 258);
        // These two must stop the test before the value is used, since a number outside the range
        // would index past the counters.
        ASSERT_GE(v, 210);
        ASSERT_LE(v, 258);
        ++counts[v - 210];
    }
    // 49000 draws over 49 values give 1000 each on average, with a standard deviation of about 31.
    // The allowance of 160 is some five times that, so an even generator very rarely fails by
    // chance.
    for (int c : counts) EXPECT_NEAR(c, 1000, 160);
}

}  // namespace
