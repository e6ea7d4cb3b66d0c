#pragma once
// The private contract between the engine's platform layer (platform.cpp,
// shared) and one back end. Every back end folder (desktop/, web/,
// headless/) holds the same four files and implements all of this:
//
//   files.cpp  std::string assetRoot(const Config&)
//                  where the assets are when the config names no root
//              DataState openDataFolder(const Config&, std::string& folder, std::string& whyNot)
//                  starts opening the settings folder: READY (there to read),
//                  REFUSED (whyNot says why), or PENDING (on its way, as a
//                  page's stored files that load asynchronously)
//              DataState dataFolderState(std::string& whyNot)
//                  after a PENDING: where the folder stands now (asked at
//                  each frame until it is READY or REFUSED)
//              void persist()
//                  after each settings flush: make the written file durable
//                  (a page syncs its file system now: a closing page gives no
//                  control back)
//              void releaseFiles()
//                  at shutdown: what files.cpp holds
//              Arrival arrival(const std::vector<std::vector<std::string>>& files)
//                  whether files that may come after the start are there
//                  (each given by the full paths it may be found at): HERE
//                  when each one is at one of them, COMING while the
//                  platform fetches what is missing (asked for by this
//                  call), NEVER when one of them will not come; HERE where
//                  nothing comes later (the desktop, headless)
//   fonts.cpp  std::vector<sdl::FontFile> fontFiles(const std::vector<std::string>& families)
//                  the font files in order of preference for those families,
//                  then the platform's sans-serif
//              std::string missingFontHint(const std::vector<std::string>& families,
//                                          const std::string& installHint)
//                  what to tell a user who has no usable font (installHint:
//                  the application's, Config::fontInstallHint)
//              void releaseFonts()
//                  at shutdown, after the text layer has let go of the files
//   loop.cpp   bool start(const Config&)
//                  the system layer: SDL, locales, sound, the text measurer
//                  (platform::installTextMeasurer), the view factory with
//                  the window sizing of this platform
//              int drive(Application&)
//                  driving frames through a FrameClock, and the lifecycle
//                  through a ReturnGate (return_gate.h): hidden/minimised ->
//                  gate.away, shown/restored -> gate.back, input through
//                  gate.takes first; and what quits (a page never quits)
//              void stop()
//                  the system layer down again
//   audio.cpp  std::unique_ptr<AudioBackend> openAudio(std::string& whyNot)
//                  the sound effects' player of this platform, after start():
//                  SDL_mixer on the desktop, the page's Web Audio in a
//                  browser; null when there is none, with `whyNot` saying
//                  why (left empty where silence is the rule, as headless:
//                  the silent player keeps its record of the calls)
//
// platform.cpp offers the back ends stepFrames(), one display frame through
// the frame clock as the application's FrameDriver wants it, and
// settleDataFolder(), the wait for a folder that was PENDING and the one
// fallback when a folder is refused (the settings in memory, said once);
// return_gate.cpp the way back from the background that the window and the
// page share.
//
// platform/CMakeLists.txt is the only place that picks a folder.

#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/frame_clock.h"
#include "engine/platform.h"
#include "../core/file_waits.h"
#include "text.h"

namespace engine::platform::backend {

/// Where the settings folder stands.
enum class DataState { READY, PENDING, REFUSED };

// files.cpp
using waits::Arrival;
std::string assetRoot(const Config& config);
DataState openDataFolder(const Config& config, std::string& folder, std::string& whyNot);
DataState dataFolderState(std::string& whyNot);
void persist();
void releaseFiles();
Arrival arrival(const std::vector<std::vector<std::string>>& files);

// fonts.cpp
std::vector<sdl::FontFile> fontFiles(const std::vector<std::string>& families);
std::string missingFontHint(const std::vector<std::string>& families, const std::string& installHint);
void releaseFonts();

// platform.cpp, for the loops: one display frame at `now` (seconds); false
// when nothing was stepped (in the background, stopped, waiting for files).
// The files waited for are looked at first, and what waited on them runs.
bool stepFrames(FrameClock& clock, double now);
// platform.cpp, for a back end whose folder was PENDING: asks it again and,
// once it is READY or REFUSED, sets the settings up with it (or in memory,
// said once). A loop launches the application only once this is no longer
// PENDING; a folder that was not pending was settled at install.
DataState settleDataFolder();

// loop.cpp
bool start(const Config& config);
int drive(Application& app);
void stop();

// audio.cpp
std::unique_ptr<AudioBackend> openAudio(std::string& whyNot);

}  // namespace engine::platform::backend
