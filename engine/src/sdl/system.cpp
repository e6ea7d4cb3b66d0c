/*
 * Brings up and tears down the process-wide state that SDL platforms share. startSystem comes
 * first; the text measurer is installed separately, because the font list must be set by then.
 * stopSystem lets go of the scene, view, callbacks and fonts before it quits the libraries under
 * them.
 */
#include "system.h"

#include <memory>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/audio.h"
#include "engine/device.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/scene_controller.h"
#include "engine/view.h"
#include "text.h"

namespace engine::sdl {

namespace {

std::unique_ptr<TtfTextMeasurer> g_measurer;

std::string preferredLocale() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return {};
    std::string locale;
    if (locales[0].language) {
        // SDL ends the list with an entry whose language is null, so an empty list gives an empty
        // string; "en" with country "US" gives "en_US".
        locale = locales[0].language;
        if (locales[0].country) locale += std::string("_") + locales[0].country;
    }
    SDL_free(locales);
    return locale;
}

}  // namespace

void installTextMeasurer() {
    if (!ensureTextReady()) return;
    if (!g_measurer) g_measurer = std::make_unique<TtfTextMeasurer>();
    TextMeasurer::install(g_measurer.get());
}

bool startSystem(const std::string& appName) {
    SDL_SetHint(SDL_HINT_APP_NAME, appName.c_str());
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        logError("platform", std::string("cannot start SDL: ") + SDL_GetError());
        return false;
    }
    Device::setLocaleProvider(preferredLocale);
    IMG_Init(IMG_INIT_PNG);
    return true;
}

void stopSystem() {
    SceneController& controller = SceneController::instance();
    controller.end();
    controller.forgetFailure();  // said by now (the desktop's exit code was taken before)
    controller.setView(nullptr);
    View::setFactory(nullptr);
    SoundEffectPlayer::instance().setBackend(nullptr);
    // A measurer that other code installed stays; ours must be uninstalled before reset() frees
    // it.
    if (TextMeasurer::installed() == g_measurer.get()) TextMeasurer::install(nullptr);
    g_measurer.reset();
    Device::setLocaleProvider(nullptr);
    shutdownText();
    IMG_Quit();
    SDL_Quit();
}

}  // namespace engine::sdl
