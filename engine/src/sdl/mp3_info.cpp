#include "mp3_info.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::sdl {

namespace {

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

std::optional<Mp3InfoTag> readMp3InfoTag(const unsigned char* data, std::size_t size) {
    std::size_t at = 0;
    if (size >= 10 && std::memcmp(data, "ID3", 3) == 0) {
        // ID3v2: a 10-byte header with a 28-bit "synchsafe" size, and a
        // footer of 10 more bytes when flag 0x10 is set.
        const std::size_t body = (std::size_t{data[6]} & 0x7f) << 21 | (std::size_t{data[7]} & 0x7f) << 14 |
                                 (std::size_t{data[8]} & 0x7f) << 7 | (std::size_t{data[9]} & 0x7f);
        at = 10 + body + ((data[5] & 0x10) ? 10 : 0);
    }
    if (at + 4 > size) return std::nullopt;
    const unsigned char* h = data + at;
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return std::nullopt;
    const int version = (h[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (h[1] >> 1) & 3;    // 1: layer III
    const int rateIndex = (h[2] >> 2) & 3;
    if (version == 1 || layer != 1 || rateIndex == 3) return std::nullopt;
    static const int rates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const bool mono = (h[3] >> 6) == 3;
    Mp3InfoTag tag;
    tag.sampleRate = rates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    tag.samplesPerFrame = mpeg1 ? 1152 : 576;

    // The header follows the frame's side information.
    std::size_t p = at + 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    if (p + 8 > size) return std::nullopt;
    if (std::memcmp(data + p, "Xing", 4) != 0 && std::memcmp(data + p, "Info", 4) != 0) return std::nullopt;
    const std::uint32_t flags = bigEndian32(data + p + 4);
    p += 8;
    if (!(flags & 1)) return std::nullopt;  // no frame count
    if (p + 4 > size) return std::nullopt;
    tag.frames = bigEndian32(data + p);
    p += 4;
    if (flags & 2) p += 4;    // byte count
    if (flags & 4) p += 100;  // seek table
    if (flags & 8) p += 4;    // quality
    // The encoder's extension: a 9-character name, then 12 bits of delay and
    // 12 bits of padding 21 bytes in.
    if (p + 24 > size) return std::nullopt;
    const unsigned char* ext = data + p;
    tag.delay = (ext[21] << 4) | (ext[22] >> 4);
    tag.padding = ((ext[22] & 0x0f) << 8) | ext[23];
    if (tag.frames == 0 || tag.length() <= 0) return std::nullopt;
    return tag;
}

std::optional<SampleSpan> soundSpan(const Mp3InfoTag& tag, long decodedFrames, int mixRate) {
    if (tag.sampleRate <= 0 || mixRate <= 0 || decodedFrames <= 0) return std::nullopt;
    // Lengths compare at the file's rate; a converted length is off by a few samples at most.
    const double ratio = static_cast<double>(mixRate) / tag.sampleRate;
    const double decoded = decodedFrames / ratio;
    constexpr double kSlack = 64;
    const long length = tag.length();
    if (std::fabs(decoded - static_cast<double>(length)) <= kSlack) return SampleSpan{0, decodedFrames};
    // What a decoder that ignored the tag left beyond the file's frames, and
    // where the sound then starts.
    const long spf = tag.samplesPerFrame;
    const struct {
        long extra;
        long lead;
    } kinds[] = {
        {0, tag.delay + kMp3DecoderDelay},                  // every sample
        {-kMp3DecoderDelay, tag.delay},                     // all but its own delay
        {spf, tag.delay + kMp3DecoderDelay + spf},          // the info frame as silence too
        {spf - kMp3DecoderDelay, tag.delay + spf},          // the same, its own delay dropped
    };
    const double extra = decoded - static_cast<double>(tag.frames) * spf;
    long lead = -1;
    for (const auto& kind : kinds)
        if (std::fabs(extra - static_cast<double>(kind.extra)) <= kSlack) lead = kind.lead;
    if (lead < 0) return std::nullopt;
    SampleSpan span;
    span.start = std::lround(static_cast<double>(lead) * ratio);
    span.count = std::min(std::lround(static_cast<double>(length) * ratio), decodedFrames - span.start);
    if (span.count <= 0) return std::nullopt;
    return span;
}

}  // namespace engine::sdl
