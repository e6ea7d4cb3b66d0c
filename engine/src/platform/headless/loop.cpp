// Headless (tools, the simulator): no window, no sound device, no loop of its
// own. run() launches the application; the caller steps the frames, each of
// a fixed length, with SceneController::step or a FrameClock.

#include "engine/audio.h"
#include "engine/fonts.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/scene_controller.h"
#include "platform_backend.h"
#include "text.h"

namespace engine::platform::backend {

bool start(const Config&) {
    // Without a factory, View::create makes a view that draws nothing; the
    // sound effects go to the silent backend, which logs what would play.
    // Text is measured with the fonts only once a tool draws
    // (platform::installTextMeasurer).
    View::setFactory(nullptr);
    SoundEffectPlayer::instance().setBackend(nullptr);
    return true;
}

int drive(Application& app) {
    if (!app.start()) {
        logError("headless", "the application did not launch");
        return 1;
    }
    return 0;
}

void stop() {
    SceneController::instance().reset();
    if (TextMeasurer::installed()) TextMeasurer::install(nullptr);
    sdl::shutdownText();
}

}  // namespace engine::platform::backend
