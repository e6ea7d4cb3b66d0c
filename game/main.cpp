// The start of the game on every platform: one debug line, the one
// application object, then the platform's frame loop (on the desktop until
// the window closes; in a browser the page drives the frames from here on).
// One option: --demo, the game playing itself for a new player to watch (on
// a page, the parameter demo=1 does the same).
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "app/GameApplication.h"
#include "engine/log.h"
#include "engine/platform.h"

int main(int argc, char** argv) {
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demo") == 0) {
            demo = true;
        } else {
            std::fprintf(stderr, "pelmora: unknown option '%s'\nusage: pelmora [--demo]\n", argv[i]);
            return 2;
        }
    }
    engine::logDebug("main", "Pelmora starting");
    if (!engine::platform::install(GameApplication::platformConfig())) return 1;
    if (demo) {
        auto parameters = engine::platform::parameters();
        parameters.insert_or_assign(std::string("demo"), std::string(1, '1'));
        engine::platform::setParameters(std::move(parameters));
    }
    // The application object lives for the whole process and is never deleted.
    auto* app = new (std::nothrow) GameApplication();
    if (!app) return 1;
    return engine::platform::run(*app);
}
