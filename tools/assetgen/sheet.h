#pragma once
// Rendering frames to pixels, packing them into a texture and writing the
// sheet (an XML property list) with its PNG.

#include <cstdint>
#include <string>
#include <vector>

#include "draw.h"

namespace assetgen {

/// Pixels as cairo keeps them: premultiplied ARGB, one 32-bit word each, rows top first.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

/// Draws a frame at `scale` pixels per point; false and `error` on a cairo failure.
bool renderFrame(const FrameArt& art, int scale, Bitmap& out, std::string& error);

/// Where a frame went: the top-left of its stored pixels (a rotated frame is
/// stored a quarter turn clockwise, taking height x width pixels).
struct Placement {
    int x = 0;
    int y = 0;
    bool rotated = false;
};

struct Packing {
    int width = 0;
    int height = 0;
    std::vector<Placement> places;  ///< one per frame, in the order given
};

inline constexpr int kMaxTextureSide = 4096;
/// Transparent pixels between two frames (each frame keeps half of it round itself).
inline constexpr int kGutter = 2;

/// Packs frames of the given pixel sizes into the smallest texture (sides a
/// multiple of 64, at most `maxSide`) that holds them all, each with its gutter.
/// A frame is turned when that lets the set fit. False when nothing fits.
bool packFrames(const std::vector<std::pair<int, int>>& sizes, int maxSide, Packing& out);

struct SheetFrame {
    std::string name;
    Bitmap bitmap;
};

/// How a texture is stored.
enum class PngKind {
    /// Every pixel as drawn, deflated as tightly as zlib goes.
    Lossless,
    /// Quantised to a palette of at most 256 colours with alpha by pngquant,
    /// when that keeps the picture within pngquant's quality 90 (else kept
    /// lossless): for pictures of few colours, such as the ground, where the
    /// difference does not show and the file is a third of the size.
    Palette,
};

/// Packs and writes `<dir>/<sheetName>` and its texture (the sheet name with .png).
bool writeSheet(const std::string& dir, const std::string& sheetName, const std::vector<SheetFrame>& frames,
                Packing& packing, std::string& error, int maxSide = kMaxTextureSide,
                PngKind kind = PngKind::Lossless);

/// Saves pixels as a PNG (8-bit RGBA, not premultiplied, as cairo would, but
/// at zlib's highest level with every row filter tried).
bool writePng(const std::string& path, const Bitmap& bitmap, std::string& error);

/// Rewrites a PNG with a palette through pngquant, in place; the file stays as
/// it was when the palette would lose too much. False and `error` when
/// pngquant is missing or fails.
bool quantisePng(const std::string& path, std::string& error);

}  // namespace assetgen
