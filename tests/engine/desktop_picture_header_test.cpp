// A picture's size read from its file's first bytes, as the start checks
// every sheet: the PNG and WebP kinds the sheets come in, and headers that
// are cut short or damaged.
#include "picture_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine::sdl::pictureHeaderSize;
using Bytes = std::vector<unsigned char>;

// Writes the low byte first and does not grow the vector, so `at` + `bytes` must lie within it:
// 4999 in 3 bytes is 87 13 00.
void putLittle(Bytes& b, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

/// RIFF....WEBP, a first chunk `fourcc` and 10 bytes of it.
Bytes webp(const char* fourcc) {
    Bytes b(30, 0);
    // The length 12 is needed because the literal holds zero bytes, at the first of which the
    // string would otherwise end. The chunk's data then starts at byte 20.
    std::string head = std::string("RIFF\x40\0\0\0WEBP", 12) + fourcc;
    std::copy(head.begin(), head.end(), b.begin());
    return b;
}
Bytes lossless(int w, int h) {
    Bytes b = webp("VP8L");
    b[20] = 0x2f;
    // Each side is stored less one in 14 bits, hence the limit of 16384, with the alpha flag at
    // bit 28. 2048 x 1365 packs to 0x115507FF, written as FF 07 55 11.
    putLittle(b, 21, static_cast<std::uint32_t>(w - 1) | (static_cast<std::uint32_t>(h - 1) << 14) | (1u << 28), 4);
    return b;
}
Bytes extended(int w, int h) {
    Bytes b = webp("VP8X");
    b[20] = 0x10;  // alpha
    putLittle(b, 24, static_cast<std::uint32_t>(w - 1), 3);
    putLittle(b, 27, static_cast<std::uint32_t>(h - 1), 3);
    return b;
}
Bytes lossy(int w, int h) {
    Bytes b = webp("VP8 ");
    // The start code follows a three-byte frame tag, left zero here. Unlike the other two kinds,
    // this one stores the sizes themselves, not less one.
    b[23] = 0x9d;
    b[24] = 0x01;
    b[25] = 0x2a;
    putLittle(b, 26, static_cast<std::uint32_t>(w), 2);
    putLittle(b, 28, static_cast<std::uint32_t>(h), 2);
    return b;
}
Bytes png(std::uint32_t w, std::uint32_t h) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG numbers have the high byte first, so putLittle() does not serve. Width lands at bytes 16
    // to 19 and height at 20 to 23.
    for (std::uint32_t v : {w, h})
        for (int i = 3; i >= 0; --i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    b.resize(30, 0);
    return b;
}
Bytes cut(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

// In the real file bytes 21 to 24 are 01 00 00 10: width less one is 1, height less one is 0, and
// the alpha bit is set.
TEST(PictureHeader, GivesThePngAndWebPSizesAndRefusesBrokenHeaders) {
    // A real lossless WebP of 2 x 1 pixels, as cwebp writes them.
    const Bytes real = {0x52, 0x49, 0x46, 0x46, 0x20, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38,
                        0x4c, 0x13, 0x00, 0x00, 0x00, 0x2f, 0x01, 0x00, 0x00, 0x10, 0x0f, 0x10, 0xfb, 0x3f, 0xff};
    Bytes noSignature = lossless(10, 10);
    noSignature[20] = 0;
    Bytes noStartCode = lossy(10, 10);
    noStartCode[24] = 0;
    struct Case {
        const char* what;
        Bytes bytes;
        int width, height;  // 0: no size
    } cases[] = {
        {"cwebp's lossless 2 x 1", real, 2, 1},
        {"lossless, a 3x sheet", lossless(2048, 1365), 2048, 1365},
        {"lossless at its largest", lossless(16384, 16384), 16384, 16384},
        {"extended", extended(5000, 20000), 5000, 20000},
        {"lossy", lossy(640, 480), 640, 480},
        {"PNG", png(1024, 2048), 1024, 2048},
        {"lossless cut short", cut(lossless(20, 20), 24), 0, 0},
        {"lossless without its signature byte", noSignature, 0, 0},
        {"lossy without its start code", noStartCode, 0, 0},
        {"a WebP chunk of no known kind", webp("ALPH"), 0, 0},
        {"PNG of width 0", png(0, 10), 0, 0},
        {"PNG cut short", cut(png(10, 10), 20), 0, 0},
        {"neither", Bytes(30, 'x'), 0, 0},
        {"nothing", Bytes(), 0, 0},
    };
    for (const Case& c : cases) {
        // For the empty case data() may be null, so the length has to be checked before any byte
        // is read.
        const auto size = pictureHeaderSize(c.bytes.data(), c.bytes.size());
        if (c.width == 0) {
            EXPECT_FALSE(size) << c.what;
            continue;
        }
        ASSERT_TRUE(size) << c.what;
        EXPECT_EQ(size->width, c.width) << c.what;
        EXPECT_EQ(size->height, c.height) << c.what;
    }
}

}  // namespace
