#pragma once
// The platform the engine runs on - a desktop window, a browser page, or
// nothing at all (tools) - behind three calls. One back end is linked into a
// program; the application never asks which.

#include <map>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/settings.h"
#include "engine/view.h"

namespace engine {

class Application;

namespace platform {

/// What the application tells the platform about itself.
struct Config {
    /// The application's identity for its data folder (organisation/app).
    std::string organisation;
    std::string app;
    /// The window's title (a page's title comes from the page).
    std::string windowTitle;
    /// The design area, in points; a desktop window takes its shape, and it
    /// is the scene controller's design size until the application sets one.
    Size designSize = kDefaultDesignSize;
    /// Font families in order of preference; for each text the first that
    /// has all its characters draws it (the platform's sans-serif comes after).
    std::vector<std::string> fontFamilies;
    /// What to tell a player whose system has none of those fonts (which
    /// packages to install); empty: the families are named. A page ships its
    /// fonts and says its own.
    std::string fontInstallHint;
    /// The settings file's name inside the data folder.
    std::string settingsFile = "settings.txt";
    /// The settings file's first line: whose file it is, and its format's
    /// version. A file that starts otherwise is foreign and reads as defaults.
    std::string settingsHeader = SettingsStore::kDefaultHeader;
    /// The environment variable that turns the debug lines on (set to
    /// anything but "" or "0"); empty: none does.
    std::string debugVariable;
    /// The asset root; empty: where the platform keeps them (next to the
    /// executable, or the page's file system).
    std::string assetRoot;
    /// What the frame shows around the game where it is not the game's shape
    /// (beside a column on a wide window, around a scene built for another
    /// shape); a page's own background should look the same.
    Color4B surroundColor{0, 0, 0, 255};
    /// The note over a game that has come back from the background and waits,
    /// frozen, for the player's first touch, by language code ("en", "zh"...;
    /// "en" stands in for a language it lacks).
    std::map<std::string, std::string> returnHint;
};

/// Sets the engine up for this platform: the asset root, the settings folder
/// and file, the device's locales, the fonts and the text measurer, the sound
/// backend and the view factory. False (with a message) when the platform
/// cannot start at all.
bool install(const Config& config);

/// Starts the application (surface attributes, then its launch hook) and
/// drives its frames. On the desktop it loops until the window is closed,
/// Escape is pressed or the scene controller is ended, shuts down, and
/// returns the exit code (0 after a clean quit, 1 when the launch failed or
/// made no window). In a browser it hands the frames to the page and returns
/// at once. Headless it only launches: the caller steps the frames.
int run(Application& app);

/// Releases what the platform holds: the running scene and the view, the
/// sound backend, the text measurer, the fonts and the system layer.
void shutdown();

/// The configuration of the last install (the defaults before).
const Config& config();

/// What the program was started with: a page's URL query (key=value, the
/// loader may put a fetched file's text in place of its URL); none elsewhere.
const std::map<std::string, std::string>& parameters();
/// Replaces the parameters (the back end at start-up; tests).
void setParameters(std::map<std::string, std::string> parameters);

}  // namespace platform
}  // namespace engine
