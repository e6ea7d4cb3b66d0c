#include "engine/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {
bool g_quiet = false;
unsigned g_warnings = 0;

void write(const char* level, const char* tag, const std::string& message) {
    std::fprintf(stderr, "[%s] %s: %s\n", level, tag ? tag : "engine", message.c_str());
}
}  // namespace

void logDebug(const char* tag, const std::string& message) {
    static const bool wanted = [] {
        const char* v = std::getenv("PELMORA_DEBUG");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    if (wanted) write("debug", tag, message);
}

void logWarning(const char* tag, const std::string& message) {
    ++g_warnings;
    if (!g_quiet) write("warning", tag, message);
}

void logError(const char* tag, const std::string& message) {
    ++g_warnings;
    if (!g_quiet) write("error", tag, message);
}

void setLogQuiet(bool quiet) { g_quiet = quiet; }
unsigned logWarningCount() { return g_warnings; }

}  // namespace engine
