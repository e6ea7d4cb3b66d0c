#pragma once
// A recording of the sound effects as the mixer plays them, for the tools.
// No SDL header leaks through here.

#include <memory>
#include <string>

namespace engine::desktop {

/// A recording of the sound effects as the mixer plays them. It opens
/// the mixer on SDL's disk audio driver, which writes the mix to `path` as raw
/// interleaved 32-bit floats (stereo, at mixRate()), and makes it the sound
/// effects' backend until it ends. The driver writes about four times faster
/// than real time; a tool keeps its frames in step with waitForMix.
class SoundRecording {
public:
    /// Null with `error` set when SDL's audio or the disk driver do not start
    /// (then the effects stay silent).
    static std::unique_ptr<SoundRecording> start(const std::string& path, std::string& error);
    /// Closes the mixer, which completes the file; the silent backend again.
    ~SoundRecording();
    SoundRecording(const SoundRecording&) = delete;
    SoundRecording& operator=(const SoundRecording&) = delete;

    /// Blocks until the mix has reached `seconds` of sound (or has not moved for two seconds).
    void waitForMix(double seconds) const;
    double mixedSeconds() const;
    int mixRate() const;

private:
    SoundRecording() = default;
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine::desktop
