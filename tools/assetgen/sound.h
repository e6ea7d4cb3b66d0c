#pragma once
// The four sound effects, synthesised and encoded as MP3.

#include <string>
#include <vector>

namespace assetgen {

inline constexpr int kSampleRate = 44100;

/// Mono samples in -1..1 of one effect ("speak_click_button" ...), empty for an unknown name.
std::vector<float> synthesise(const std::string& effect);

/// Writes the four SOUND_* files under `root` (they carry their musics/ folder).
bool writeSounds(const std::string& root, std::string& error);

}  // namespace assetgen
