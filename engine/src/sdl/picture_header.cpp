#include "picture_header.h"

#include <cstdint>
#include <cstring>

namespace engine::sdl {

namespace {

std::uint32_t big32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint32_t little(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

/// The 8-byte signature, then IHDR: length, type, width and height, big-endian.
std::optional<PictureSize> pngSize(const unsigned char* head, std::size_t size) {
    if (size < 24 || std::memcmp(head + 12, "IHDR", 4) != 0) return std::nullopt;
    const std::uint32_t w = big32(head + 16), h = big32(head + 20);
    // PNG allows up to 2^31 - 1; zero is invalid.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
    return PictureSize{static_cast<int>(w), static_cast<int>(h)};
}

/// RIFF, its length, WEBP, then the first chunk's four letters and length
/// (bytes 12 to 19) and the chunk: each kind keeps the size its own way.
std::optional<PictureSize> webpSize(const unsigned char* head, std::size_t size) {
    if (size < 30) return std::nullopt;
    const unsigned char* chunk = head + 20;
    if (std::memcmp(head + 12, "VP8L", 4) == 0) {
        // Lossless: the signature byte 0x2f, then 14 bits of width - 1 and 14 of height - 1.
        if (chunk[0] != 0x2f) return std::nullopt;
        const std::uint32_t bits = little(chunk + 1, 4);
        return PictureSize{static_cast<int>((bits & 0x3fff) + 1), static_cast<int>(((bits >> 14) & 0x3fff) + 1)};
    }
    if (std::memcmp(head + 12, "VP8X", 4) == 0) {
        // Extended: flags and three reserved bytes, then the canvas's 24-bit width - 1 and height - 1.
        return PictureSize{static_cast<int>(little(chunk + 4, 3) + 1), static_cast<int>(little(chunk + 7, 3) + 1)};
    }
    if (std::memcmp(head + 12, "VP8 ", 4) == 0) {
        // Lossy: a 3-byte frame tag, the start code 9d 01 2a, then 14-bit width and height.
        if (chunk[3] != 0x9d || chunk[4] != 0x01 || chunk[5] != 0x2a) return std::nullopt;
        const int w = static_cast<int>(little(chunk + 6, 2) & 0x3fff), h = static_cast<int>(little(chunk + 8, 2) & 0x3fff);
        if (w == 0 || h == 0) return std::nullopt;
        return PictureSize{w, h};
    }
    return std::nullopt;
}

}  // namespace

PictureKind pictureKind(const unsigned char* head, std::size_t size) {
    if (size >= 8 && std::memcmp(head, kPngSignature, 8) == 0) return PictureKind::PNG;
    if (size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0)
        return PictureKind::WEBP;
    return PictureKind::OTHER;
}

std::optional<PictureSize> pictureHeaderSize(const unsigned char* head, std::size_t size) {
    switch (pictureKind(head, size)) {
        case PictureKind::PNG: return pngSize(head, size);
        case PictureKind::WEBP: return webpSize(head, size);
        case PictureKind::OTHER: break;
    }
    return std::nullopt;
}

}  // namespace engine::sdl
