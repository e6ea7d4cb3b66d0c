#pragma once
// Shared fixture of the headless engine tests: a fresh scene controller, a
// fixed frame time, and a way to run a number of frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/engine.h"

namespace enginetest {

constexpr float kFrame = 1.0f / 60.0f;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SceneController::instance().reset();
        _liveAtStart = engine::Ref::liveCount();
    }
    void TearDown() override {
        engine::SceneController::instance().reset();
        engine::ReleasePool::instance().drain();
    }

    /// Runs `n` frames of the fixed frame time.
    static void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) engine::SceneController::instance().step(dt);
    }
    /// A running scene to put nodes in.
    static engine::Scene* runScene(bool physics = false) {
        engine::Scene* scene = physics ? engine::Scene::createWithPhysics() : engine::Scene::create();
        engine::SceneController::instance().runWithScene(scene);
        return scene;
    }
    long liveAtStart() const { return _liveAtStart; }

private:
    long _liveAtStart = 0;
};

/// A folder under the system's temporary folder, removed at the end of the test.
class TempDir {
public:
    explicit TempDir(const std::string& name);
    ~TempDir();
    const std::filesystem::path& path() const { return _path; }
    std::string file(const std::string& name) const { return (_path / name).string(); }
    void write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path _path;
};

}  // namespace enginetest
