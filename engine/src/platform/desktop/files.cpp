// Desktop files: the assets next to the executable, the settings in SDL's
// preference folder of the user.

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <SDL.h>

#include "native/native.h"
#include "platform_backend.h"

namespace fs = std::filesystem;

namespace engine::platform::backend {

namespace {

/// Makes the settings folder where SDL would: <base>/<organisation>/<app>
/// (<base>/<app> without an organisation); false with the reason when it cannot.
bool makeFolder(const fs::path& base, const Config& config, std::string& folder, std::string& whyNot) {
    const fs::path mine = config.organisation.empty() ? base / config.app : base / config.organisation / config.app;
    std::error_code ec;
    fs::create_directories(mine, ec);
    if (ec || !fs::is_directory(mine)) {
        whyNot = "cannot make the settings folder " + mine.string() + " (" +
                 (ec ? ec.message() : std::string("something else is there")) + ")";
        return false;
    }
    folder = mine.string();
    return true;
}

}  // namespace

std::string assetRoot(const Config& config) { return native::assetsBesideExecutable(config.app); }

DataState openDataFolder(const Config& config, std::string& folder, std::string& whyNot) {
    // Only absolute folders count: a relative or empty HOME or XDG_DATA_HOME
    // would put the settings wherever the game was started from.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const bool xdgUsable = xdg && *xdg == '/';
    const bool homeUsable = home && *home == '/';
    if (!xdgUsable && !homeUsable) {
        whyNot = "no home folder (neither HOME nor XDG_DATA_HOME names one)";
        return DataState::REFUSED;
    }
    const fs::path underHome = homeUsable ? fs::path(home) / ".local" / "share" : fs::path();
    // SDL would take a relative XDG_DATA_HOME as it is: the default place under HOME instead.
    if (xdg && !xdgUsable) return makeFolder(underHome, config, folder, whyNot) ? DataState::READY : DataState::REFUSED;
    if (char* pref = SDL_GetPrefPath(config.organisation.c_str(), config.app.c_str())) {
        folder = pref;
        SDL_free(pref);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return DataState::READY;
    }
    // SDL could not make its folder: the same one by hand, which says what is in the way.
    const std::string sdlWhy = SDL_GetError();
    if (makeFolder(xdgUsable ? fs::path(xdg) : underHome, config, folder, whyNot)) return DataState::READY;
    if (!sdlWhy.empty()) whyNot += "; SDL: " + sdlWhy;
    return DataState::REFUSED;
}

// Never pending: the folder is there or refused at once.
DataState dataFolderState(std::string&) { return DataState::READY; }

void persist() {}  // the atomic write is durable by itself

// Every asset is there from the start, or missing for good.
Arrival arrival(const std::vector<std::vector<std::string>>&) { return Arrival::HERE; }

void releaseFiles() {}

}  // namespace engine::platform::backend
