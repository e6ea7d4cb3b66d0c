// The desktop start: one debug line, the one application object, then the
// engine's frame loop until the window closes.
#include <new>

#include "app/GameApplication.h"
#include "engine/desktop.h"
#include "engine/log.h"

int main() {
    engine::logDebug("main", "Pelmora starting");
    if (!engine::desktop::installDesktopPlatform("Pelmora", "pelmora")) return 1;
    // The application object lives for the whole process and is never deleted.
    auto* app = new (std::nothrow) GameApplication();
    if (!app) return 1;
    return engine::desktop::runApplication(*app);
}
