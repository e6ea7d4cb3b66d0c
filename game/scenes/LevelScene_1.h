#pragma once
// Level 1: its numbers, its course, and where its buttons lead.

#include "scenes/BaseLevelScene.h"

namespace engine {
class Scene;
}

class LevelScene_1 : public BaseLevelScene {
public:
    /// A new scene holding a fresh level 1 (the scene is returned even if the level could not be built).
    static engine::Scene* create();
    ~LevelScene_1() override;

    using BaseLevelScene::init;
    bool init(engine::PhysicsWorld* world) override;
    float getSpeed() override;
    int getExpectedKm() override;
    int getExpectedCandy() override;
    int getProgressMaxValue() override;
    GameLevel getGameLevel() override;
    GameLevel getNextGameLevel() override;
    void retry() override;
    void nextLevel() override;

    // Public so that the scene can be built in zeroed memory.
    LevelScene_1() = default;
};
