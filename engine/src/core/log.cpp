#include "engine/log.h"

#include <cstdio>

namespace engine {

namespace {
bool g_quiet = false;
bool g_debug = false;
unsigned g_warnings = 0;

void write(const char* level, const char* tag, const std::string& message) {
    std::fprintf(stderr, "[%s] %s: %s\n", level, tag ? tag : "engine", message.c_str());
}
}  // namespace

void logDebug(const char* tag, const std::string& message) {
    if (g_debug) write("debug", tag, message);
}

void logWarning(const char* tag, const std::string& message) {
    ++g_warnings;
    if (!g_quiet) write("warning", tag, message);
}

void logError(const char* tag, const std::string& message) {
    ++g_warnings;
    if (!g_quiet) write("error", tag, message);
}

void setDebugLog(bool on) { g_debug = on; }
bool isDebugLogOn() { return g_debug; }

void setLogQuiet(bool quiet) { g_quiet = quiet; }
unsigned logWarningCount() { return g_warnings; }

}  // namespace engine
