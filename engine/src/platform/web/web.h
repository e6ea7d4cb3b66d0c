#pragma once
// What the web back end's files share.

namespace engine::platform::web {

/// A hidden page suspends the sound effects' audio context (audio.cpp); shown
/// again, it resumes if it was playing.
void pauseSound(bool paused);

}  // namespace engine::platform::web
