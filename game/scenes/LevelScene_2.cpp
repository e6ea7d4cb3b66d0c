/*
 * Gives level 2 its numbers, with a faster and longer course and higher goals than level 1.
 */
#include "scenes/LevelScene_2.h"

#include "core/GameConstants.h"
#include "engine/scene_controller.h"
#include "scenes/LevelScene.h"
#include "scenes/LevelScene_1.h"
#include "services/ResManager.h"

engine::Scene* LevelScene_2::create() { return levels::createLevelScene<LevelScene_2>(); }

LevelScene_2::~LevelScene_2() = default;

bool LevelScene_2::init(engine::PhysicsWorld* world) {
    if (!BaseLevelScene::init(world)) return false;
    // Without its ground pictures the course cannot be built: no slide is tried.
    return getResManager()->cacheLevel(GAME_LEVEL_2) && levels::queueCourse(this, 2);
}

// A dt of 0.5 moves the course 69.5, against 59.5 in level 1.
float LevelScene_2::getSpeed() { return 139.0f; }
int LevelScene_2::getExpectedKm() { return 210; }
int LevelScene_2::getExpectedCandy() { return 18; }
// For 44 slides this is 43 design widths less 196.
int LevelScene_2::getProgressMaxValue() { return levels::progressMaxValue(44); }
GameLevel LevelScene_2::getGameLevel() { return GAME_LEVEL_2; }
// Leads back to level 1, so the levels go round in a circle.
GameLevel LevelScene_2::getNextGameLevel() { return GAME_LEVEL_1; }

void LevelScene_2::retry() { levels::fadeTo(2, &LevelScene_2::create); }

void LevelScene_2::nextLevel() { levels::fadeTo(1, &LevelScene_1::create); }
