#pragma once
// What the benchmarks share: the game set up as a fresh process would have
// it, a level running with the hero out of the way, and the stretches of a
// course that the frame benchmarks hold the camera on.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

class BaseLevelScene;

namespace engine::desktop {
class OffscreenView;
}

namespace bench {

constexpr float kFrame = 1.0f / 60.0f;

/// The generated assets: $PELMORA_ASSETS, else the folder the build wrote them to.
std::string assetRoot();

/// Asset root, the search path of `resourceSet` ("res_medium"), a settings
/// folder of this process's own, English texts, a fixed random seed and the
/// design resolution. Call once per process, before anything is built.
void setUpGame(const std::string& resourceSet, float contentScale);

/// Installs a view of `frame` pixels: one that draws offscreen, or one that
/// draws nothing (headless). Returns the offscreen view, or null.
engine::desktop::OffscreenView* installView(engine::Size frame, bool draw);

/// Replaces the view under the running scene (same frame size: the layout stays).
engine::desktop::OffscreenView* swapView(engine::Size frame, bool draw);

/// Ends whatever runs, drains the pool and builds level `number` (1 or 2)
/// as the running scene. Null (with a message) when it cannot be built.
BaseLevelScene* runLevel(int number);

/// How the hero spends a held run: out of the physics (his body attached but
/// disabled, so nothing can end the run), or floating where he starts, his
/// body in the world with gravity off (contacts with him are real; only
/// stretches that pass him by can be held this way).
enum class Hero { DISABLED, FLOATING };

/// Starts the run the way the tip dialog does, then puts the hero aside;
/// the course's bodies stay in the world.
void startRun(BaseLevelScene* level, Hero hero = Hero::DISABLED);

/// Obstacles of the awake slides that are animating now.
int awakeAnimatedPieces(const BaseLevelScene* level);
/// Bodies in the level's physics world.
int bodiesInWorld(const BaseLevelScene* level);

/// A run of frames in which the same slides are awake (none wakes or retires).
/// The seed of every benchmarked course (the browser benchmark plays the same one).
constexpr std::uint32_t kSeed = 2024;

struct Stretch {
    int firstFrame = 0;  ///< frames stepped after the start of the run when it begins
    int frames = 0;      ///< how long it lasts
    int animated = 0;    ///< awake animated obstacles in it
    int bodies = 0;      ///< bodies in the world during it
};

/// The stretches of a whole run of level `number`, in order (steps the level
/// from the start to its last slide; leaves it running).
std::vector<Stretch> scanStretches(int number);
/// The first stretch of a run, and the one with the most awake animated
/// obstacles (ties: the most bodies, then the earliest).
Stretch firstStretch(int number);
Stretch densestStretch(int number);

/// A level held on one stretch: it is run up to the stretch's first frame,
/// and `rewind` puts the awake slides back where they stood there, so that a
/// benchmark can step it for as long as it likes without leaving the stretch.
/// With the hero floating a rewind builds the level anew and runs it up to
/// the stretch again instead: moved back, the animated obstacles would no
/// longer keep to the timing that lets him pass.
class HeldStretch {
public:
    /// Builds the level, starts the run and steps to the stretch (plus one frame).
    HeldStretch(int number, const Stretch& stretch, Hero hero = Hero::DISABLED);
    BaseLevelScene* level() const { return _level; }
    /// Frames that can be stepped from a rewind without a slide waking or retiring.
    int window() const { return _window; }
    /// Slides back to the start of the stretch, then one frame to take it in.
    void rewind();

private:
    void build();

    int _number;
    Stretch _stretch;
    Hero _hero;
    BaseLevelScene* _level = nullptr;
    std::vector<float> _startX;
    int _window = 0;
};

/// One frame of the scene controller.
void step();

/// Peak resident memory of this process (VmHWM) in kB; -1 when unknown.
long peakRssKb();

}  // namespace bench
