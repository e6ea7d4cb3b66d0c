#pragma once
// Level 2: its row of the level table (core/Levels.h).

#include "scenes/LevelScene.h"

class LevelScene_2 final : public LevelSceneOf<LevelScene_2, GAME_LEVEL_2> {};
