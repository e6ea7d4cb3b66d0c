#pragma once
// The info frame that MP3 encoders put first in a file (a "Xing" or "Info"
// header with the encoder's extension): how many frames the file holds and
// how many samples the encoder added before and after the sound. A decoder
// that reads it drops them; one that does not plays them as silence, the
// first one about 25 ms long, which makes a short effect sound late.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine::sdl {

struct Mp3InfoTag {
    int sampleRate = 0;        ///< of the file, in Hz
    int samplesPerFrame = 0;   ///< 1152 (MPEG-1) or 576 (MPEG-2 and 2.5)
    std::uint32_t frames = 0;  ///< audio frames, the info frame not counted
    int delay = 0;             ///< samples the encoder put before the sound
    int padding = 0;           ///< samples it put after the sound
    /// The sound's own length in samples.
    long length() const { return static_cast<long>(frames) * samplesPerFrame - delay - padding; }
};

/// Reads the info frame at the start of a file (after an ID3v2 tag, if any),
/// given the file's first bytes. Null when there is none or it carries no
/// frame count and encoder extension.
std::optional<Mp3InfoTag> readMp3InfoTag(const unsigned char* data, std::size_t size);

/// Every layer III decoder lags its input by this many samples; a decoder
/// that honours the info frame drops them with the encoder's delay.
inline constexpr int kMp3DecoderDelay = 529;

/// What to keep of a decoded effect: `count` frames from `start`.
struct SampleSpan {
    long start = 0;
    long count = 0;
};

/// The part of `decodedFrames` (decoded and converted to `mixRate`) that is
/// the sound itself. A decoder that honoured the tag left exactly its length:
/// all of it. One that did not left every frame, perhaps the info frame too
/// (decoded as silence), with or without its own delay (some decoders drop
/// those 529 samples whatever the file says): the length tells which, and
/// the delays are cut. Null when the length fits none of these, so nothing
/// is cut that is not known to be padding.
std::optional<SampleSpan> soundSpan(const Mp3InfoTag& tag, long decodedFrames, int mixRate);

}  // namespace engine::sdl
