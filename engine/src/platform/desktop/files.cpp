// Desktop files: the assets next to the executable, the settings in SDL's
// preference folder of the user.

#include <cstdlib>

#include <SDL.h>

#include "native/native.h"
#include "platform_backend.h"

namespace engine::platform::backend {

std::string assetRoot(const Config& config) { return native::assetsBesideExecutable(config.app); }

bool dataFolder(const Config& config, std::string& folder, std::string& whyNot) {
    if (char* pref = SDL_GetPrefPath(config.organisation.c_str(), config.app.c_str())) {
        folder = pref;
        SDL_free(pref);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return true;
    }
    // SDL could not make its folder: the same place by hand, where the user's data lives.
    whyNot = std::string("no preference folder (") + SDL_GetError() + ")";
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        folder = std::string(xdg) + "/" + config.app;
        return true;
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        folder = std::string(home) + "/.local/share/" + config.app;
        return true;
    }
    return false;
}

void persist() {}  // the atomic write is durable by itself

void releaseFiles() {}

}  // namespace engine::platform::backend
