#pragma once
// The log, on standard error: warnings and errors always, debug lines only
// once they are turned on (the platform does it when the application's debug
// variable is set, Config::debugVariable), so a player's console shows what
// matters and nothing else.

#include <string>

namespace engine {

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
