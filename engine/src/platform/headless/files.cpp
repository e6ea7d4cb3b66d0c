// Headless files (tools): the assets next to the executable unless the config
// names them; the settings in a temporary folder of their own, removed at
// shutdown, so that a tool never touches a player's settings.

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "native/native.h"
#include "platform_backend.h"

namespace fs = std::filesystem;

namespace engine::platform::backend {

namespace {
std::string g_tempFolder;
}

std::string assetRoot(const Config& config) { return native::assetsBesideExecutable(config.app); }

bool dataFolder(const Config& config, std::string& folder, std::string& whyNot) {
    releaseFiles();
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    std::string pattern = ((ec ? fs::path("/tmp") : base) / ((config.app.empty() ? "engine" : config.app) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        whyNot = "cannot make a temporary settings folder like " + pattern;
        return false;
    }
    g_tempFolder = pattern;
    folder = pattern;
    return true;
}

void persist() {}

void releaseFiles() {
    if (g_tempFolder.empty()) return;
    std::error_code ec;
    fs::remove_all(g_tempFolder, ec);
    g_tempFolder.clear();
}

}  // namespace engine::platform::backend
