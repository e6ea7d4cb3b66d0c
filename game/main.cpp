// The start of the game on every platform: one debug line, the one
// application object, then the platform's frame loop (on the desktop until
// the window closes; in a browser the page drives the frames from here on).
// Options: --demo, the game playing itself for a new player to watch (on a
// page, the parameter demo=1 does the same), and --help. Anything else is
// named in one warning and the game starts as usual: launchers and file
// managers append arguments of their own (a file, %U), and a player who
// clicked an icon should get the game, not a usage text.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "app/GameApplication.h"
#include "engine/log.h"
#include "engine/platform.h"

namespace {

constexpr const char* kUsage =
    "usage: pelmora [--demo] [--help]\n"
    "  --demo   the game plays itself, level after level, until the window is closed\n"
    "  --help   this text\n";

}  // namespace

int main(int argc, char** argv) {
    bool demo = false;
    std::string unknown;
    int unknownCount = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demo") == 0) {
            demo = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            unknown += std::string(unknown.empty() ? "" : " ") + "'" + argv[i] + "'";
            ++unknownCount;
        }
    }
    if (!unknown.empty())
        engine::logWarning("main", std::string(unknownCount == 1 ? "unknown argument " : "unknown arguments ") + unknown +
                                       " ignored (pelmora --help lists the options)");
    // The debug lines are on once the platform has read PELMORA_DEBUG.
    if (!engine::platform::install(GameApplication::platformConfig())) return 1;
    engine::logDebug("main", "Pelmora starting");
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
