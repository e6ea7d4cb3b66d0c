// The platform calls of every back end: the parts they share, in terms of
// the back end's contract.

#include "engine/platform.h"

#include "engine/file_utils.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "platform_backend.h"
#include "system.h"
#include "text.h"

namespace engine::platform {

namespace {

Config g_config;
std::vector<std::string> g_fontFamilies;
bool g_haveFonts = false;

}  // namespace

const Config& config() { return g_config; }

void installTextMeasurer(const std::vector<std::string>& fontFamilies) {
    // Listing the fonts can take a while (a font cache to read): once per set of families.
    if (!g_haveFonts || fontFamilies != g_fontFamilies || !sdl::FontLibrary::instance().hasFontFiles()) {
        sdl::FontLibrary::instance().setFontFiles(backend::fontFiles(fontFamilies), backend::missingFontHint());
        g_fontFamilies = fontFamilies;
        g_haveFonts = true;
    }
    sdl::installTextMeasurer();
}

void installTextMeasurer() { installTextMeasurer(g_config.fontFamilies); }

bool install(const Config& config) {
    g_config = config;
    if (!backend::start(g_config)) return false;

    FileUtils::instance().setAssetRoot(g_config.assetRoot.empty() ? backend::assetRoot(g_config)
                                                                  : g_config.assetRoot);

    SettingsStore& settings = SettingsStore::instance();
    settings.setFileName(g_config.settingsFile);
    std::string folder, whyNot;
    if (backend::dataFolder(g_config, folder, whyNot)) {
        settings.setFolder(folder);
    } else {
        settings.setFolder({});
        logWarning("settings", whyNot + "; the settings are kept in memory for this run only");
    }
    settings.setFlushListener(backend::persist);
    return true;
}

int run(Application& app) { return backend::drive(app); }

void shutdown() {
    SettingsStore::instance().setFlushListener(nullptr);
    backend::stop();
    g_haveFonts = false;
    backend::releaseFonts();
    backend::releaseFiles();
}

}  // namespace engine::platform
