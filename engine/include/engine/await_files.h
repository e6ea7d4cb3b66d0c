#pragma once
// Files that may come only after the program has started: a page fetches
// part of its data in the background once the game runs (say, the pictures
// of a level that is not played first), and is asked for them sooner when
// the game needs them sooner.

#include <functional>
#include <string>
#include <vector>

namespace engine::platform {

/// `then` runs once every one of `files` (names as FileUtils finds them, in
/// the search paths) is there, or once the platform knows that one will not
/// come (whoever reads it then names what is missing). Where they are all
/// there (always on a desktop and headless, where nothing comes later) it
/// runs before awaitFiles returns. Otherwise the platform fetches them ahead
/// of anything else, shows its loading bar, and the game waits: no frame is
/// stepped and no input taken until `then` has run, at the start of the
/// first display frame after they came. Waits are kept in the order they
/// were asked for.
void awaitFiles(const std::vector<std::string>& files, std::function<void()> then);
/// Whether the game waits for files (awaitFiles).
bool waitingForFiles();

}  // namespace engine::platform
