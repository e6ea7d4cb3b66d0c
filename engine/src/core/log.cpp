/*
 * Filters messages by level and passes those that remain to the installed sink, or to stderr when
 * there is none. Debug output has its own switch, and the quiet flag covers warnings and errors.
 */
#include "engine/log.h"

#include <cstdio>
#include <utility>

namespace engine {

namespace {
bool g_quiet = false;
bool g_debug = false;
// Counts errors as well as warnings.
unsigned g_warnings = 0;
LogSink g_sink;

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::DEBUG: return "debug";
        case LogLevel::WARNING: return "warning";
        case LogLevel::ERROR: return "error";
    }
    return "?";
}

void write(LogLevel level, const char* tag, const std::string& message) {
    // Replaced before the branch, so neither the sink nor the %s below gets a null tag.
    if (!tag) tag = "engine";
    if (g_sink)
        g_sink(level, tag, message);
    else
        std::fprintf(stderr, "[%s] %s: %s\n", levelName(level), tag, message.c_str());
}
}  // namespace

void logDebug(const char* tag, const std::string& message) {
    if (g_debug) write(LogLevel::DEBUG, tag, message);
}

void logWarning(const char* tag, const std::string& message) {
    // Counted before the quiet test, so silenced messages still show in the total.
    ++g_warnings;
    if (!g_quiet) write(LogLevel::WARNING, tag, message);
}

void logError(const char* tag, const std::string& message) {
    ++g_warnings;
    if (!g_quiet) write(LogLevel::ERROR, tag, message);
}

void setLogSink(LogSink sink) { g_sink = std::move(sink); }

void setDebugLog(bool on) { g_debug = on; }
bool isDebugLogOn() { return g_debug; }

void setLogQuiet(bool quiet) { g_quiet = quiet; }
unsigned logWarningCount() { return g_warnings; }

}  // namespace engine
