#pragma once
// The log: warnings and errors always, debug lines only once they are turned
// on (the platform does it when the application's debug variable is set,
// Config::debugVariable), so a player's console shows what matters and
// nothing else. The lines go to standard error as "[level] tag: message",
// or to the sink a test or a host installs.

#include <functional>
#include <string>

namespace engine {

enum class LogLevel { DEBUG, WARNING, ERROR };
/// Takes each line that is written (not the ones that are off or quiet);
/// `tag` is never null.
using LogSink = std::function<void(LogLevel level, const char* tag, const std::string& message)>;
/// Sends the lines to `sink` instead of standard error; an empty one sends
/// them back there.
void setLogSink(LogSink sink);

void logDebug(const char* tag, const std::string& message);
void logWarning(const char* tag, const std::string& message);
void logError(const char* tag, const std::string& message);
/// Turns the debug lines on or off (off until then).
void setDebugLog(bool on);
bool isDebugLogOn();
/// Tests: silence the warnings and errors of the engine (they are still counted).
void setLogQuiet(bool quiet);
unsigned logWarningCount();

}  // namespace engine
