#pragma once
// Sound effects on SDL_mixer.

#include <map>
#include <memory>
#include <string>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio.h"

namespace engine::sdl {

class MixerBackend final : public AudioBackend {
public:
    /// Opens the audio device; null with `whyNot` set when there is none.
    static std::unique_ptr<MixerBackend> open(std::string& whyNot);
    ~MixerBackend() override;
    MixerBackend(const MixerBackend&) = delete;
    MixerBackend& operator=(const MixerBackend&) = delete;

    bool preload(const std::string& fullPath) override;
    /// The channel it plays on. Pitch other than 1 is not supported (said once).
    int play(const std::string& fullPath, bool loop, float pitch, float pan, float gain) override;

    static constexpr int kChannels = 16;
    std::size_t loadedCount() const { return _chunks.size(); }

private:
    MixerBackend() = default;
    Mix_Chunk* chunk(const std::string& fullPath);

    std::map<std::string, Mix_Chunk*> _chunks;  // null: could not be loaded (reported)
    bool _pitchReported = false;
};

/// The volume (0..MIX_MAX_VOLUME) and the left/right levels (0..255) of a gain and a pan (-1 left .. 1 right).
int mixerVolume(float gain);
void panningLevels(float pan, Uint8& left, Uint8& right);

}  // namespace engine::sdl
