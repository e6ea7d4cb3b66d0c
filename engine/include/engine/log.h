#pragma once
// The log, on standard error: warnings and errors always, debug lines only
// when the environment variable PELMORA_DEBUG is set (to anything but "" or
// "0"), so a player's console shows what matters and nothing else.

#include <string>

namespace engine {

void logDebug(const char* tag, const std::string& message);
void logWarning(const char* tag, const std::string& message);
void logError(const char* tag, const std::string& message);
/// Tests: silence the warnings and errors of the engine (they are still counted).
void setLogQuiet(bool quiet);
unsigned logWarningCount();

}  // namespace engine
