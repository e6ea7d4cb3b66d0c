#pragma once
// Debug log to standard error.

#include <string>

namespace engine {

void logDebug(const char* tag, const std::string& message);
void logWarning(const char* tag, const std::string& message);
void logError(const char* tag, const std::string& message);
/// Tests: silence the warnings and errors of the engine (they are still counted).
void setLogQuiet(bool quiet);
unsigned logWarningCount();

}  // namespace engine
