/*
 * Drives a level from its row of the level table and handles the passage from one level to
 * another. The class reads its speed, goals and course length from the row that getGameLevel()
 * selects, while the levels functions build the course and swap scenes. A retry or next level goes
 * through fadeTo, which waits for the sheets, creates the scene, checks that it holds a level and
 * only then starts the fade.
 */
#include "scenes/LevelScene.h"

#include "core/GameConstants.h"
#include "engine/await_files.h"
#include "engine/file_utils.h"
#include "engine/platform.h"
#include "engine/scene_controller.h"
#include "engine/sprite.h"
#include "scenes/LevelScene_1.h"
#include "scenes/LevelScene_2.h"
#include "services/ResManager.h"
#include "slides/Course.h"
#include "slides/CourseSlide.h"

// --- the level of a row ---------------------------------------------------------

const LevelFacts& LevelScene::facts() { return *levelFacts(getGameLevel()); }

bool LevelScene::init(engine::PhysicsWorld* world) {
    if (!BaseLevelScene::init(world)) return false;
    // The && fixes the order: slides are built from pictures that cacheLevel must have loaded.
    return getResManager()->cacheLevel(getGameLevel()) && levels::queueCourse(this, facts());
}

float LevelScene::getSpeed() { return facts().speed; }
int LevelScene::getExpectedKm() { return facts().expectedKm; }
int LevelScene::getExpectedCandy() { return facts().expectedCandy; }
int LevelScene::getProgressMaxValue() { return levels::progressMaxValue(facts().slides); }
GameLevel LevelScene::getNextGameLevel() { return facts().next; }

void LevelScene::retry() { levels::fadeTo(getGameLevel()); }

void LevelScene::nextLevel() { levels::fadeTo(getNextGameLevel()); }

// --- making, queueing, replacing ------------------------------------------------

namespace levels {

engine::Scene* createScene(int level) {
    switch (level) {
        case GAME_LEVEL_1: return LevelScene_1::create();
        case GAME_LEVEL_2: return LevelScene_2::create();
        default: return nullptr;
    }
}

// Slides are numbered from 1. On false, init fails too and createLevelScene deletes the layer, so
// a half-filled queue is never played.
bool queueCourse(BaseLevelScene* level, const LevelFacts& facts) {
    for (int n = 1; n <= facts.slides; ++n) {
        CourseSlide* slide = createCourseSlide(facts.level, n);
        if (!slide) return false;
        level->pushBackSleepingSlide(slide);
    }
    // The first slide lands at x 0 and the next two join on behind it. update wakes one for each
    // that leaves, which keeps three awake until the queue runs dry.
    for (int i = 0; i < 3; ++i) level->wakeUpSleepingSlide();
    return true;
}

int progressMaxValue(int slides) {
    const float w = DESIGN_SIZE.width;
    // With a width of 800 and 3 slides: 2400 - 800 = 1600, less 196 leaves 1404.
    return static_cast<int>(((w * static_cast<float>(slides) - w) - 192.0f) - 4.0f);
}

std::string cannotBuild(int levelNumber) {
    const std::string& sheet = engine::SpriteFrameCache::instance().lastError();
    return "level " + std::to_string(levelNumber) + " could not be built (" +
           (sheet.empty() ? std::string("see the messages above") : sheet) + "); are the assets at " +
           engine::FileUtils::instance().getAssetRoot() + " complete?";
}

void whenSheetsHere(int levelNumber, std::function<void()> then) {
    engine::platform::awaitFiles(levelSheets(levelNumber), std::move(then));
}

void fadeTo(int levelNumber) {
    // Asked again while the sheets are on their way (a second press): one fade.
    static bool asked = false;
    if (asked) return;
    // Must be set before the wait begins: when the sheets are already there the callback may run
    // inside this call, and setting the flag afterwards would block every later request.
    asked = true;
    whenSheetsHere(levelNumber, [levelNumber] {
        // Cleared ahead of both exits, so a failed build does not leave the flag set.
        asked = false;
        auto& controller = engine::SceneController::instance();
        engine::Scene* next = createScene(levelNumber);
        // A scene comes back even when its level could not be built, so a null check alone would
        // miss that case; levelOf covers both.
        if (!levelOf(next)) {
            controller.fail(cannotBuild(levelNumber));
            return;
        }
        controller.replaceScene(engine::TransitionFade::create(2.1f, next, COLOR_TRANSITION));
    });
}

BaseLevelScene* levelOf(engine::Scene* scene) {
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* level = dynamic_cast<BaseLevelScene*>(child)) return level;
    return nullptr;
}

}  // namespace levels
