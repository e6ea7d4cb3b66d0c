#pragma once
// Sound effects on SDL_mixer.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio.h"

namespace engine::sdl {

/// Keeps the mix under a ceiling however many effects overlap: the gain drops
/// at once to what the loudest sample of a frame needs and climbs back over
/// the release time. No look-ahead, so the sound is not delayed; a single
/// effect (peaks below 0.9) passes untouched.
class PeakLimiter {
public:
    /// `ceiling` of the output's magnitude (full scale 1), `releaseSeconds` to
    /// come most of the way back to full gain (a time constant).
    explicit PeakLimiter(int sampleRate, float ceiling = kCeiling, float releaseSeconds = 0.08f);
    /// Interleaved float samples, in place.
    void process(float* samples, int frames, int channels);
    float gain() const { return _gain; }

    static constexpr float kCeiling = 0.944f;  // -0.5 dB of full scale

private:
    float _ceiling;
    float _recovery;  // per sample: the share of the way back to the target that remains
    float _gain = 1.0f;
};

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
    /// Sample frames mixed since the device opened (the audio thread counts them).
    std::uint64_t mixedFrames() const { return _mixedFrames.load(std::memory_order_acquire); }
    int mixRate() const { return _rate; }

private:
    MixerBackend(int rate, int channels);
    Mix_Chunk* chunk(const std::string& fullPath);
    /// Drops the encoder's delay and padding that the decoder left in.
    void trimToSound(Mix_Chunk* chunk, const std::string& fullPath) const;
    static void SDLCALL postMix(void* self, Uint8* stream, int bytes);

    std::map<std::string, Mix_Chunk*> _chunks;  // null: could not be loaded (reported)
    bool _pitchReported = false;
    int _rate;
    int _channels;
    PeakLimiter _limiter;
    std::atomic<std::uint64_t> _mixedFrames{0};
};

struct Mp3InfoTag;
/// Cuts a decoded effect (float samples, `channels` interleaved, at `mixRate`)
/// to the sound that `tag` describes, when its decoder left the encoder's
/// delay and padding in. Returns whether it cut anything.
bool cutToSound(Mix_Chunk& chunk, const Mp3InfoTag& tag, int mixRate, int channels);

/// The volume (0..MIX_MAX_VOLUME) and the left/right levels (0..255) of a gain and a pan (-1 left .. 1 right).
int mixerVolume(float gain);
void panningLevels(float pan, Uint8& left, Uint8& right);

}  // namespace engine::sdl
