#pragma once
// The waits of platform::awaitFiles, for the platform that answers them: it
// says how to tell whether files have come, and runs what waited on them at
// the start of each display frame. They live in the core
// (file_waits.cpp), so that a game's tests, with no back end that fetches
// later, find every file there (as a desktop does) and go on at once.

#include <functional>
#include <string>
#include <vector>

namespace engine::platform::waits {

/// Where files that may come after the start are: all there, one still on
/// its way (being fetched), or one that will never come.
enum class Arrival { HERE, COMING, NEVER };

/// How the platform tells where `files` (names as FileUtils finds them) are;
/// asking may start fetching what is missing. None: every file is there.
using ArrivalCheck = std::function<Arrival(const std::vector<std::string>& files)>;
void setArrivalCheck(ArrivalCheck check);

/// Runs, in the order they were asked for, what waited on files that are
/// there or never will be, until one that still waits; true while one does.
/// What runs may wait again: that wait is looked at in the same call.
bool runSettled();

/// Forgets every wait (the platform shuts down).
void clear();

}  // namespace engine::platform::waits
