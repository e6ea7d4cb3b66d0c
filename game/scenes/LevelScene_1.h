#pragma once
// Level 1: its row of the level table (core/Levels.h).

#include "scenes/LevelScene.h"

class LevelScene_1 final : public LevelSceneOf<LevelScene_1, GAME_LEVEL_1> {};
