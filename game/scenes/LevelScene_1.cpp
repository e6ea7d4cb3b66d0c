/*
 * Gives level 1 its numbers: the speed, the distance and candy goals, the course length and the
 * level that follows.
 */
#include "scenes/LevelScene_1.h"

#include "core/GameConstants.h"
#include "engine/scene_controller.h"
#include "scenes/LevelScene.h"
#include "scenes/LevelScene_2.h"
#include "services/ResManager.h"

engine::Scene* LevelScene_1::create() { return levels::createLevelScene<LevelScene_1>(); }

LevelScene_1::~LevelScene_1() = default;

bool LevelScene_1::init(engine::PhysicsWorld* world) {
    if (!BaseLevelScene::init(world)) return false;
    // Without its ground pictures the course cannot be built: no slide is tried.
    return getResManager()->cacheLevel(GAME_LEVEL_1) && levels::queueCourse(this, 1);
}

// Distance per unit of dt; update also adds it to the progress, so a higher speed fills the bar
// sooner.
float LevelScene_1::getSpeed() { return 119.0f; }
int LevelScene_1::getExpectedKm() { return 150; }
int LevelScene_1::getExpectedCandy() { return 12; }
// For 32 slides this is 31 design widths less 196.
int LevelScene_1::getProgressMaxValue() { return levels::progressMaxValue(32); }
GameLevel LevelScene_1::getGameLevel() { return GAME_LEVEL_1; }
GameLevel LevelScene_1::getNextGameLevel() { return GAME_LEVEL_2; }

void LevelScene_1::retry() { levels::fadeTo(1, &LevelScene_1::create); }

void LevelScene_1::nextLevel() { levels::fadeTo(2, &LevelScene_2::create); }
