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

std::string assetRoot(const Config& config) { return native::assetsBesideExecutable(config.app); }

bool dataFolder(const Config& config, std::string& folder, std::string& whyNot) {
    // Only absolute folders count: a relative or empty HOME or XDG_DATA_HOME
    // would put the settings wherever the game was started from.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const bool xdgUsable = xdg && *xdg == '/';
    const bool homeUsable = home && *home == '/';
    if (!xdgUsable && !homeUsable) {
        whyNot = "no home folder (neither HOME nor XDG_DATA_HOME names one)";
        return false;
    }
    if (xdg && !xdgUsable) {
        // SDL would take it as it is: the default place under HOME instead.
        const fs::path mine = fs::path(home) / ".local" / "share" / config.organisation / config.app;
        std::error_code ec;
        fs::create_directories(mine, ec);
        folder = mine.string();
        return true;
    }
    if (char* pref = SDL_GetPrefPath(config.organisation.c_str(), config.app.c_str())) {
        folder = pref;
        SDL_free(pref);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return true;
    }
    // SDL could not make its folder: the same place by hand, where the user's data lives.
    whyNot = std::string("no preference folder (") + SDL_GetError() + ")";
    folder = xdgUsable ? std::string(xdg) + "/" + config.app : std::string(home) + "/.local/share/" + config.app;
    return true;
}

void persist() {}  // the atomic write is durable by itself

// Every asset is there from the start, or missing for good.
Arrival arrival(const std::vector<std::vector<std::string>>&) { return Arrival::HERE; }

void releaseFiles() {}

}  // namespace engine::platform::backend
