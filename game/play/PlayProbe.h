#pragma once
// The game as a harness sees and plays it, one fixed frame at a time: the
// simulator and the page's test hooks share it, so that a taps file means
// the same frames everywhere. Frames are counted per level (1 in the frame
// in which a level first shows), a tap is a touch down and up at kTapPoint
// in a frame's input phase, and the tip dialog's start button is pressed at
// its centre in frame kStartPressAge.

#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {
class Node;
}
class BaseLevelScene;
class TomSprite;

namespace scripted {

/// Where taps land: in the middle of the course, clear of the HUD and of the dialogs' buttons.
constexpr engine::Vec2 kTapPoint{192.0f, 60.0f};
/// The level frame in which a replay presses the start button.
constexpr int kStartPressAge = 2;

/// A candy of the course, by slide and piece number ("1_02/1").
struct CandyId {
    int level = 0;
    int slide = 0;
    int piece = 0;
    std::string name() const;
};

/// The level layer of the scene that shows, or null.
BaseLevelScene* shownLevel();
/// Every descendant of `root` that is a button, in tree order.
std::vector<engine::Node*> findButtons(engine::Node* root);
/// The tip dialog's start button, or null once it is gone.
engine::Node* tipStartButton();
/// The message dialog's button, or null before the dialog is made.
engine::Node* messageButton();
/// The message dialog has faded in completely (full backdrop opacity, cascading off).
bool messageDialogShown();
/// Presses and releases `widget` at its world centre in the next frame's input phase.
void pressNext(engine::Node* widget);
/// Asks for a tap in the next frame; false (nothing asked) unless the run is under way.
bool tapNext();
/// The frame numbers of a taps file's text: one number (1 or more) a line,
/// '#' starts a comment, blank lines are skipped. False with `error` naming
/// the line (counted from 1) when a line holds anything else.
bool parseTaps(const std::string& text, std::vector<int>& taps, std::string& error);

/// JSON text of a string.
std::string jsonString(const std::string& text);

/// What happened in the level now showing, kept up by afterStep().
class LevelWatch {
public:
    /// After the launch and after every frame.
    void afterStep();
    /// Forgets everything (a new launch).
    void reset();

    /// Frames since the level now shown came in (1 in its first frame), 0 before.
    int levelAge() const { return _levelAge; }
    /// Candies eaten in this level, in order, as seen at the end of each frame.
    const std::vector<CandyId>& eaten() const { return _eaten; }
    /// The frame (level age) in which each of eaten() was eaten.
    const std::vector<int>& eatenAges() const { return _eatenAges; }
    /// The scale the hero had when each of eaten() was eaten.
    const std::vector<float>& eatenScales() const { return _eatenScales; }

private:
    void trackCandies(BaseLevelScene* level);

    int _frame = 0;
    int _levelAge = 0;
    const BaseLevelScene* _lastLevel = nullptr;  // identity only, never dereferenced
    std::vector<CandyId> _eaten;
    std::vector<int> _eatenAges;
    std::vector<float> _eatenScales;
};

}  // namespace scripted
