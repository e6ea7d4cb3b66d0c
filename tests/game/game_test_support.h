#pragma once
// Shared fixture of the game tests: the engine headless at a fixed frame
// time, the built small picture set, a settings folder of the test's own,
// English texts, a seeded random engine and a record of the sounds played.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"

class BaseLevelScene;

namespace gametest {

constexpr float kFrame = 1.0f / 60.0f;

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Runs `n` frames of the fixed frame time.
    static void frames(int n, float dt = kFrame);
    /// Frames for `seconds` (rounded to whole frames).
    static void seconds(float s);
    /// A tap (down and up) at a design point, delivered directly.
    static void tapAt(engine::Vec2 p);
    /// Press and release on a widget's centre, or beside it.
    static void pressAndRelease(engine::Node* widget, bool releaseOver = true);
    /// The sounds played so far, by file name.
    static std::vector<std::string> sounds();
    /// Runs a fresh scene holding a physics world and returns it.
    static engine::Scene* runPhysicsScene();
    /// Rebuilds the singletons, as a new process would (settings and language re-read).
    static void restartManagers(const std::string& language = "en");

    std::filesystem::path _settings;
};

/// The level layer of the running scene, or null.
BaseLevelScene* runningLevel();

}  // namespace gametest
