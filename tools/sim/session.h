#pragma once
// The real game, driven headless one fixed frame at a time: the engine set
// up as the game's own launch does it, the level started through the tip
// dialog's button, taps and button presses delivered through the frame's
// input phase, and read-only views of what a run has done so far.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "play/PlayProbe.h"
#include "engine/engine.h"

class BaseLevelScene;
class GameApplication;
class TomSprite;

namespace engine::desktop {
class OffscreenView;
}

namespace sim {

/// The one frame time of every run.
constexpr float kFrame = 1.0f / 60.0f;
/// Where taps land (the same as in the page's replays).
constexpr engine::Vec2 kTapPoint = scripted::kTapPoint;

/// Process-wide set-up on the headless platform: asset root, language, a
/// private settings folder.
struct Environment {
    std::string assetRoot;
    std::string language = "en";
    std::string settingsFolder;  ///< the platform's, removed by shutdown()
};

/// Finds the assets, makes a private settings folder and fixes the language.
/// False with a message in `error` when the assets are not there.
bool initEnvironment(Environment& env, std::string& error);
/// The same for a command: takes the --assets and --lang it was given and
/// says on stderr what went wrong.
bool startCommandEnvironment(Environment& env, const std::string& assets, const std::string& language);
/// Ends whatever runs and removes the private settings folder.
void shutdownEnvironment(Environment& env);

/// A candy of the course, by slide and piece number ("1_02/1").
using CandyId = scripted::CandyId;

/// One run of the game, from launch to a stop.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Ends any running scene, then launches the game as its application does,
    /// with `level` saved in the settings and the random engine seeded with
    /// `seed` just before the level is built. `frameSize` chooses the picture
    /// set; `offscreen` draws every frame into a picture that savePng writes.
    bool launch(int level, std::uint32_t seed, engine::Size frameSize, bool offscreen, std::string& error);
    /// A probe of the course, never a course of the game: launches that follow
    /// lay every floor that we designed flat at the lowest height, 121, while
    /// the floors that the course description gives in full stay as they are.
    /// What is left is the room that the given parts of the course allow.
    void setFlatFloors(bool flat) { _flatFloors = flat; }
    bool flatFloors() const { return _flatFloors; }

    /// One frame of the fixed time. A tap asked for with tapNext() is delivered
    /// first, in the frame's input phase, when the run is under way.
    void step();
    /// Asks for a tap (touch down and up) in the next frame. Returns whether it
    /// will be delivered (only while the run is under way).
    bool tapNext();
    /// Presses and releases `widget` at its world centre in the next frame.
    void pressNext(engine::Node* widget);
    /// Seeds the random engine in the next frame's input phase, before any press.
    void seedNext(std::uint32_t seed);

    /// Frames stepped since the launch.
    int frame() const { return _frame; }
    /// Frames stepped since the level now shown came in (1 in its first frame), 0 before.
    int levelAge() const { return _watch.levelAge(); }
    /// The level layer of the scene that shows, or null.
    BaseLevelScene* level() const;
    TomSprite* tom() const;
    int state() const;
    /// The tip dialog's start button, or null once it is gone.
    engine::Node* tipStartButton() const;
    /// The message dialog's button, or null before the dialog is made.
    engine::Node* messageButton() const;
    /// The message dialog has faded in completely (full backdrop opacity, cascading off).
    bool messageDialogShown() const;
    /// Taps delivered so far in this level.
    int taps() const { return _taps; }
    /// The level age of the frame of each tap delivered so far in this level.
    const std::vector<int>& tapAges() const { return _tapAges; }
    /// Candies eaten in this level, in order, as seen at the end of each frame.
    const std::vector<CandyId>& eaten() const { return _watch.eaten(); }
    /// The frame (level age) in which each of eaten() was eaten.
    const std::vector<int>& eatenAges() const { return _watch.eatenAges(); }
    /// The scale the hero had when each of eaten() was eaten (the growth starts from it).
    const std::vector<float>& eatenScales() const { return _watch.eatenScales(); }

    /// The offscreen view when launched offscreen, else null.
    engine::desktop::OffscreenView* offscreen() const { return _offscreen; }

private:
    void afterStep();

    std::unique_ptr<GameApplication> _app;
    bool _flatFloors = false;
    engine::desktop::OffscreenView* _offscreen = nullptr;  // owned by the scene controller
    int _frame = 0;
    int _taps = 0;
    std::vector<int> _tapAges;
    BaseLevelScene* _lastLevel = nullptr;  // identity only, never dereferenced
    scripted::LevelWatch _watch;
};

/// Whether the floor of slide `number` of `level` is given in full by the
/// course description (the rest are ours to design).
bool givenFloor(int level, int number);

/// Every descendant of `root` that is a button, in tree order.
using scripted::findButtons;

}  // namespace sim
