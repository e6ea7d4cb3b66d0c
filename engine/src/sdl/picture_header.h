#pragma once
// A picture's size from the first bytes of its file, without decoding it:
// the start looks at every sheet's picture, and a full decode of each would
// cost a phone far more than the whole check is worth (a 3x sheet of
// lossless WebP takes tens of milliseconds to unpack).

#include <cstddef>
#include <optional>

namespace engine::sdl {

struct PictureSize {
    int width = 0;   // pixels
    int height = 0;  // pixels
};

enum class PictureKind { PNG, WEBP, OTHER };

/// Which of the two kinds of picture the sheets come in the first bytes name
/// (by their signatures alone).
PictureKind pictureKind(const unsigned char* head, std::size_t size);

/// The size a PNG (its IHDR chunk) or a WebP (lossless VP8L, lossy VP8 or
/// extended VP8X) file gives in its first `size` bytes (kPictureHeaderBytes
/// are enough); nullopt when they are cut short or damaged, or name neither.
std::optional<PictureSize> pictureHeaderSize(const unsigned char* head, std::size_t size);

inline constexpr std::size_t kPictureHeaderBytes = 30;

}  // namespace engine::sdl
