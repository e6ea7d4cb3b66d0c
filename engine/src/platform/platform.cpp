// The platform calls of every back end: the parts they share, in terms of
// the back end's contract.

#include "engine/platform.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/audio.h"
#include "engine/await_files.h"
#include "engine/file_utils.h"
#include "engine/fonts.h"
#include "engine/frame_clock.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/scene_controller.h"
#include "engine/settings.h"
#include "platform_backend.h"
#include "system.h"
#include "text.h"

namespace engine::platform {

namespace {

Config g_config;
std::map<std::string, std::string> g_parameters;

// The settings folder as the back end gave it, and whether it is there yet.
std::string g_dataFolder;
backend::DataState g_dataState = backend::DataState::READY;

void settle(backend::DataState state, const std::string& whyNot) {
    g_dataState = state;
    SettingsStore& settings = SettingsStore::instance();
    if (state == backend::DataState::READY) {
        settings.setFolder(g_dataFolder);  // read afresh: it may have come after the install
    } else {
        g_dataFolder.clear();
        settings.setFolder({});
        logWarning("settings", whyNot + "; the settings are kept in memory for this run only");
    }
}

std::vector<std::string> g_fontFamilies;
bool g_haveFonts = false;
bool g_silentReported = false;

void installAudio() {
    std::string whyNot;
    std::unique_ptr<AudioBackend> audio = backend::openAudio(whyNot);
    const bool silent = audio == nullptr;
    SoundEffectPlayer::instance().setBackend(std::move(audio));
    // One line, once a run. A machine with no sound device at all is common
    // (servers, containers, a muted laptop without its card) and is no
    // fault: say only that; a device that is there but does not open gets
    // its reason.
    if (silent && !whyNot.empty() && !g_silentReported) logWarning("audio", "sound is off: " + whyNot);
    if (silent && !whyNot.empty()) g_silentReported = true;
}

/// Where files are, asked of the back end with the places each may be at
/// (asking starts fetching what is missing).
waits::Arrival arrival(const std::vector<std::string>& files) {
    std::vector<std::vector<std::string>> places;
    places.reserve(files.size());
    for (const std::string& f : files) places.push_back(FileUtils::instance().candidatePaths(f));
    return backend::arrival(places);
}

}  // namespace

const Config& config() { return g_config; }

const std::map<std::string, std::string>& parameters() { return g_parameters; }
void setParameters(std::map<std::string, std::string> parameters) { g_parameters = std::move(parameters); }

namespace backend {

DataState settleDataFolder() {
    if (g_dataState == DataState::PENDING) {
        std::string whyNot;
        const DataState now = dataFolderState(whyNot);
        if (now != DataState::PENDING) settle(now, whyNot);
    }
    return g_dataState;
}

bool stepFrames(FrameClock& clock, double now) {
    if (waitingForFiles()) {
        if (waits::runSettled()) return false;
        // The time spent waiting is not stepped: the game goes on from where it stood.
        clock.restart();
    }
    // Copied: a step may change the driver (a replay that ends).
    const FrameDriver driver = frameDriver();
    if (driver.onTheClock) {
        const int due = clock.dueFrames(now, driver.fixedSeconds);
        for (int i = 0; i < due; ++i) {
            if (driver.beforeStep) driver.beforeStep();
            // One picture a display frame: the last of the frames that were due.
            if (!clock.tickFixed(driver.fixedSeconds, i + 1 == due)) return i > 0;
            if (driver.afterStep) driver.afterStep();
        }
        return due > 0;
    }
    if (driver.fixedFrames <= 0) {
        if (driver.beforeStep && !clock.inBackground()) driver.beforeStep();
        const bool stepped = clock.tick(now);
        if (stepped && driver.afterStep) driver.afterStep();
        return stepped;
    }
    bool stepped = false;
    for (int i = 0; i < driver.fixedFrames; ++i) {
        if (driver.beforeStep) driver.beforeStep();
        // Only the last frame of the batch is seen: the others are not drawn.
        if (!clock.tickFixed(driver.fixedSeconds, i + 1 == driver.fixedFrames)) break;
        stepped = true;
        if (driver.afterStep) driver.afterStep();
        if (frameDriver().fixedFrames != driver.fixedFrames) break;  // the driver changed under way
    }
    clock.restart();  // back to real time from the next display frame on
    return stepped;
}

}  // namespace backend

void installTextMeasurer(const std::vector<std::string>& fontFamilies) {
    // Listing the fonts can take a while (a font cache to read): once per set of families.
    if (!g_haveFonts || fontFamilies != g_fontFamilies || !sdl::FontLibrary::instance().hasFontFiles()) {
        sdl::FontLibrary::instance().setFontFiles(backend::fontFiles(fontFamilies),
                                                  backend::missingFontHint(fontFamilies, g_config.fontInstallHint));
        g_fontFamilies = fontFamilies;
        g_haveFonts = true;
    }
    sdl::installTextMeasurer();
}

void installTextMeasurer() { installTextMeasurer(g_config.fontFamilies); }

bool install(const Config& config) {
    g_config = config;
    if (!g_config.debugVariable.empty()) {
        const char* v = std::getenv(g_config.debugVariable.c_str());
        setDebugLog(v && *v && std::strcmp(v, "0") != 0);
    }
    SceneController::instance().setSurroundColor(g_config.surroundColor);
    SceneController::instance().setDefaultDesignSize(g_config.designSize);
    // The asset root first: a back end may find its fonts among the assets.
    FileUtils::instance().setAssetRoot(g_config.assetRoot.empty() ? backend::assetRoot(g_config)
                                                                  : g_config.assetRoot);
    if (!backend::start(g_config)) return false;
    installAudio();
    waits::setArrivalCheck(arrival);

    SettingsStore& settings = SettingsStore::instance();
    settings.setHeader(g_config.settingsHeader);
    settings.setFileName(g_config.settingsFile);
    // In memory until the folder is there.
    settings.setFolder({});
    g_dataFolder.clear();
    std::string whyNot;
    g_dataState = backend::openDataFolder(g_config, g_dataFolder, whyNot);
    if (g_dataState != backend::DataState::PENDING) settle(g_dataState, whyNot);
    // Where an installed game, or one started from its build, reads and writes.
    logDebug("platform", "assets in " + FileUtils::instance().getAssetRoot() + ", settings in " +
                             (g_dataFolder.empty() ? std::string("memory") : g_dataFolder) +
                             (g_dataState == backend::DataState::PENDING ? " (on its way)" : ""));
    settings.setFlushListener(backend::persist);
    return true;
}

int run(Application& app) { return backend::drive(app); }

void shutdown() {
    waits::clear();
    waits::setArrivalCheck(nullptr);
    SettingsStore::instance().setFlushListener(nullptr);
    setFrameDriver(FrameDriver());
    backend::stop();
    g_dataState = backend::DataState::READY;
    g_dataFolder.clear();
    g_haveFonts = false;
    backend::releaseFonts();
    backend::releaseFiles();
}

}  // namespace engine::platform
