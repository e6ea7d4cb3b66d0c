#pragma once
// What the back ends of a native program (desktop, headless) share: the
// folder of the executable and the fonts that fontconfig knows.

#include <memory>
#include <string>
#include <vector>

#include "text.h"

namespace engine::platform::native {

/// Folder of the running executable (empty if unknown).
std::string executableDirectory();
/// The "assets" folder next to the executable, else <prefix>/share/<app>/assets
/// when installed, else the one next to the executable all the same.
std::string assetsBesideExecutable(const std::string& app);

/// Every usable scalable font in fontconfig's order of preference for
/// `families` (then sans-serif), each with its list of characters.
std::vector<sdl::FontFile> fontconfigFiles(const std::vector<std::string>& families);
/// What to install when none of `families` is: "install a font of the family ...".
std::string fontFamiliesHint(const std::vector<std::string>& families);
/// Frees fontconfig's caches (after the font files were let go of).
void releaseFontconfig();

/// While it lives, ALSA's own error lines stay off the console: hold one
/// while SDL probes the sound device, so a machine without one hears the
/// game's single line about it and nothing else.
class QuietAlsa {
public:
    QuietAlsa();
    ~QuietAlsa();
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine::platform::native
