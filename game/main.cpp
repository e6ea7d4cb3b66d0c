// The start of the game on every platform: one debug line, the one
// application object, then the platform's frame loop (on the desktop until
// the window closes; in a browser the page drives the frames from here on).
#include <new>

#include "app/GameApplication.h"
#include "engine/log.h"
#include "engine/platform.h"

int main() {
    engine::logDebug("main", "Pelmora starting");
    if (!engine::platform::install(GameApplication::platformConfig())) return 1;
    // The application object lives for the whole process and is never deleted.
    auto* app = new (std::nothrow) GameApplication();
    if (!app) return 1;
    return engine::platform::run(*app);
}
