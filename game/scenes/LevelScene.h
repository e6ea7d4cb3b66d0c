#pragma once
// What the two levels share: a level scene whose numbers, sheets and course
// are its row of the level table (core/Levels.h), and how a level scene is
// made, queued and replaced.

#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "core/Levels.h"
#include "engine/scene.h"
#include "scenes/BaseLevelScene.h"

namespace levels {

/// A scene with a physics world holding a new layer of type T. The layer is
/// allocated without throwing and its memory zeroed before it is built; a layer
/// that cannot be allocated or initialised is left out, and the scene is
/// returned all the same (autoreleased, as every create's).
template <class T>
engine::Scene* createLevelScene() {
    engine::Scene* scene = engine::Scene::createWithPhysics();
    if (!scene) return nullptr;
    void* memory = ::operator new(sizeof(T), std::nothrow);
    if (!memory) return scene;
    std::memset(memory, 0, sizeof(T));
    T* layer = new (memory) T();
    if (layer->init(scene->getPhysicsWorld())) {
        layer->autorelease();
        scene->addChild(layer);
    } else {
        delete layer;
    }
    return scene;
}

/// A new scene of level `level` (LevelScene_1::create() ...); null for a
/// number that names no level.
engine::Scene* createScene(int level);

/// The level's sheets must be loaded first. Builds every slide of the course in
/// order, queues it, and wakes the first three. False when a slide cannot be
/// built (a picture it needs is missing; the engine has said which): a course
/// with a hole in it, or without its flag, cannot be played.
bool queueCourse(BaseLevelScene* level, const LevelFacts& facts);

/// The bar's maximum for a course of `slides` slides, in single precision:
/// ((W x N - W) - 192) - 4.
int progressMaxValue(int slides);

/// The level layer of a scene made by createLevelScene, or null.
BaseLevelScene* levelOf(engine::Scene* scene);

/// Why level `levelNumber` could not be built, for the player and the log:
/// the sheet that failed and what is wrong with it, and where the assets are.
std::string cannotBuild(int levelNumber);

/// Runs `then` once level `levelNumber`'s sheets are there (at once where
/// they always are; a page may fetch them only after the start, and the game
/// waits behind its loading bar), or once they will not come: then building
/// the level fails and names the sheet.
void whenSheetsHere(int levelNumber, std::function<void()> then);

/// Has the running level replaced by level `levelNumber` (a retry or the next
/// level), made by createScene once its sheets are there, through the game's
/// 2.1 s fade. A level that could not be built stops the game with
/// cannotBuild() instead: a fade to a scene without its level would leave the
/// screen black for ever. Asked again before the first has faded in, it
/// does nothing.
void fadeTo(int levelNumber);

}  // namespace levels

/// A level as its row of the table has it; which row, getGameLevel() says.
class LevelScene : public BaseLevelScene {
public:
    using BaseLevelScene::init;
    /// The base set-up, the level's two ground sheets, then every slide of
    /// its course (without its ground pictures no slide is tried).
    bool init(engine::PhysicsWorld* world) override;
    float getSpeed() override;
    int getExpectedKm() override;
    int getExpectedCandy() override;
    int getProgressMaxValue() override;
    GameLevel getNextGameLevel() override;
    /// A fresh scene of this level, through the fade.
    void retry() override;
    /// A fresh scene of the next level, through the fade.
    void nextLevel() override;

protected:
    LevelScene() = default;
    const LevelFacts& facts();
};

/// The scene of row N, for the class Self that names it. A class with no
/// members of its own: it can be built in zeroed memory.
template <class Self, GameLevel N>
class LevelSceneOf : public LevelScene {
    static_assert(isLevel(N), "a level scene needs its row in LEVELS");

public:
    /// A new scene holding a fresh level N, autoreleased (the scene is
    /// returned even if the level could not be built).
    static engine::Scene* create() { return levels::createLevelScene<Self>(); }
    GameLevel getGameLevel() final { return N; }
};
