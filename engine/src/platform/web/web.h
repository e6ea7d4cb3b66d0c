#pragma once
// What the web back end's files share.

#include <string>

namespace engine::platform::web {

enum class Storage { LOADING, READY, REFUSED };
/// Whether the stored settings have been loaded, and why not when they cannot be.
Storage storageState(std::string& whyNot);

/// A hidden page suspends the sound effects' audio context (audio.cpp); shown
/// again, it resumes if it was playing.
void pauseSound(bool paused);

}  // namespace engine::platform::web
