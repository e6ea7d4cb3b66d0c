// The offscreen painter's shortcuts: a fill knows when all it covers is the one
// colour a clear left, and a tinted picture reuses the product of its last
// texel. Either must give exactly the pixels of blending one pixel at a time,
// whatever was drawn before. Pixels are node points here (identity transform).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include "surface_painter.h"

using namespace engine;
using engine::sdl::blendPixel;
using engine::sdl::PixelSource;
using engine::sdl::SurfacePainter;

namespace {

// The tint test draws 10 texels to a row and indexes x up to 9, so kW must stay at least 10; the
// turned picture is 12 high and just fits kH.
constexpr int kW = 16, kH = 12;

// Packs alpha, red, green, blue from the top byte down, the order of the surface's ARGB8888
// pixels: (40, 50, 60, 255) gives 0xFF28323C. The casts come before the shifts because an alpha of
// 128 or more shifted by 24 would not fit a signed int.
std::uint32_t argb(Color4B c) {
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

class PainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        _surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(_surface, nullptr);
        // pixels() reads the surface as one run of kW * kH words, so padding at the end of a row
        // would shift every later row. A failed assertion here keeps the test body from running.
        ASSERT_EQ(_surface->pitch, kW * 4);
        _painter = std::make_unique<SurfacePainter>(_surface);
    }
    void TearDown() override { SDL_FreeSurface(_surface); }

    std::vector<std::uint32_t> pixels() const {
        // A clear may still be pending, so it has to be brought into the surface before the copy.
        // This also means that reading changes what the painter has left to do: fillAndCheck()
        // reads before its fill, so that fill never meets a pending clear.
        _painter->finish();
        const auto* p = static_cast<const std::uint32_t*>(_surface->pixels);
        return std::vector<std::uint32_t>(p, p + kW * kH);
    }

    /// Fills `area` and checks every pixel against blending `color` over what was there.
    void fillAndCheck(const Rect& area, Color4B color, const std::string& what) {
        // The expected pixels come from this copy and not from a model of the drawing, so the
        // check holds whatever was drawn before.
        const std::vector<std::uint32_t> before = pixels();
        _painter->fill(Affine::identity(), area, color);
        const std::vector<std::uint32_t> after = pixels();
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // The right and bottom edges are excluded: Rect(2, 5, 9, 4) covers x 2 to 10 and y
                // 5 to 8. For edges at whole numbers this agrees with testing the pixel's centre;
                // an area with fractional edges would need the centre test.
                const bool inside = x >= area.minX() && x < area.maxX() && y >= area.minY() && y < area.maxY();
                const std::uint32_t under = before[y * kW + x];
                const std::uint32_t want = inside ? blendPixel(argb(color), under) : under;
                // Stops reporting after three wrong pixels, since a bad fill of the whole target
                // could fail at all 192.
                if (after[y * kW + x] != want && wrong++ < 3)
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex
                                  << after[y * kW + x] << ", expected " << want;
            }
    }

    SDL_Surface* _surface = nullptr;
    std::unique_ptr<SurfacePainter> _painter;
};

const Rect kWhole(0, 0, kW, kH);
// This and the two colours below are translucent, so a fill with them gives a wrong result if the
// painter is mistaken about what lies underneath.
const Color4B kSky(135, 206, 250, 235);
const Color4B kDim(0, 0, 0, 150);
const Color4B kRedHalf(255, 0, 0, 128);

TEST_F(PainterTest, FillsBlendOverWhateverIsUnderThemAfterClearsFillsAndPictures) {
    // What is drawn between the clear and the checked fills.
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the cases can use
        // nothing but the painter passed in, the constants above and static data.
        void (*before)(SurfacePainter&);
    };
    // Static so that the captureless lambda below can name it. It mixes opaque, translucent and
    // clear texels, so the picture leaves several colours behind.
    static const std::uint32_t texels[4] = {0xFF102030u, 0x80FFFFFFu, 0x00000000u, 0xFF00FF00u};
    const std::vector<Case> cases = {
        {"a clear", [](SurfacePainter&) {}},
        {"a translucent fill of everything", [](SurfacePainter& p) { p.fill(Affine::identity(), kWhole, kSky); }},
        {"two of them", [](SurfacePainter& p) {
             p.fill(Affine::identity(), kWhole, kSky);
             p.fill(Affine::identity(), kWhole, kDim);
         }},
        {"an opaque fill of everything", [](SurfacePainter& p) {
             p.fill(Affine::identity(), kWhole, Color4B(10, 20, 30, 255));
         }},
        {"a translucent fill of a part", [](SurfacePainter& p) {
             p.fill(Affine::identity(), Rect(3, 2, 5, 4), kRedHalf);
         }},
        {"a part, then everything", [](SurfacePainter& p) {
             p.fill(Affine::identity(), Rect(3, 2, 5, 4), kRedHalf);
             p.fill(Affine::identity(), kWhole, kSky);
         }},
        {"a fill beside the target", [](SurfacePainter& p) {
             p.fill(Affine::identity(), Rect(-20, 0, 10, kH), kRedHalf);
         }},
        {"a picture", [](SurfacePainter& p) {
             // The last transform leads from node points to texels: 4 becomes 0 and 10 becomes 2,
             // so each texel covers 3 x 3 pixels.
             PixelSource src{texels, 2, 0, 0, 2, 2};
             p.blit(Affine::identity(), Rect(4, 4, 6, 6), Affine::scaling(1.0f / 3, 1.0f / 3) *
                                                              Affine::translation(-4, -4),
                    src, Color4B(255, 255, 255, 255));
         }},
    };
    for (const Case& c : cases) {
        _painter->clear(Color4B(40, 50, 60, 255));
        c.before(*_painter);
        // The three checks build on each other. The first fill meets what the case left, the
        // second changes only a part, and the last must then blend over a target that no longer
        // has one colour.
        fillAndCheck(kWhole, kSky, std::string("the whole target after ") + c.name);
        fillAndCheck(Rect(2, 5, 9, 4), kDim, std::string("a part after ") + c.name);
        fillAndCheck(kWhole, kRedHalf, std::string("the whole target again after ") + c.name);
    }
}

TEST_F(PainterTest, AClearAndTheFillsOfTheWholeTargetAfterItGiveThePixelsOfDrawingEachAtOnce) {
    // The clear is written only when a draw needs it; until then fills of the
    // whole target change its one colour. Each sequence is checked against
    // blending every fill into every pixel it covers.
    struct Fill {
        Rect area;
        Color4B color;
    };
    const Fill whole{kWhole, kSky}, dim{kWhole, kDim}, part{Rect(3, 2, 5, 4), kRedHalf},
        beside{Rect(-20, 0, 10, kH), kRedHalf}, opaque{kWhole, Color4B(10, 20, 30, 255)};
    const std::vector<std::pair<const char*, std::vector<Fill>>> sequences = {
        {"nothing", {}},
        {"the sky", {whole}},
        {"the sky, then a dimming", {whole, dim}},
        {"the sky, then a part", {whole, part}},
        {"a fill beside the target, then the sky", {beside, whole}},
        {"a part, then the sky, then an opaque fill", {part, whole, opaque}},
    };
    const Color4B clear(40, 50, 60, 255);
    for (const auto& [name, fills] : sequences) {
        std::vector<std::uint32_t> want(kW * kH, argb(clear));
        _painter->clear(clear);
        // Nothing is read until all fills are done, because pixels() would finish the pending
        // clear and the shortcut would go untested. The expected picture is kept in step by hand;
        // the fill beside the target, x -20 to -10, changes none of it.
        for (const Fill& f : fills) {
            _painter->fill(Affine::identity(), f.area, f.color);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (x >= f.area.minX() && x < f.area.maxX() && y >= f.area.minY() && y < f.area.maxY())
                        want[y * kW + x] = blendPixel(argb(f.color), want[y * kW + x]);
        }
        EXPECT_EQ(pixels(), want) << "after a clear and " << name;
    }
}

TEST_F(PainterTest, APictureShowsAtEveryPixelTheTexelUnderItsCentre) {
    // Twelve opaque texels, four by three, drawn three times larger upright
    // and turned a quarter (the texel walk then steps down the picture).
    std::vector<std::uint32_t> texels(12);
    // The largest value, 12 * 0x102030 = 0xC18240, still fits 24 bits, so the twelve colours all
    // differ and a wrong texel always shows.
    for (int i = 0; i < 12; ++i) texels[i] = 0xFF000000u | static_cast<std::uint32_t>(i + 1) * 0x00102030u;
    struct Case {
        const char* name;
        Rect area;
        Affine toTexel;
    };
    const Case cases[] = {
        {"upright", Rect(1, 1, 12, 9), Affine::scaling(1.0f / 3, 1.0f / 3) * Affine::translation(-1, -1)},
        {"turned", Rect(0, 0, 9, 12), Affine{0, -1.0f / 3, 1.0f / 3, 0, 0, 3}},
    };
    // The clear colour below in packed form: 32, 48, 64 are 0x20, 0x30, 0x40. The two must change
    // together.
    const std::uint32_t under = 0xFF203040u;
    for (const Case& c : cases) {
        _painter->clear(Color4B(32, 48, 64, 255));
        _painter->blit(Affine::identity(), c.area, c.toTexel, PixelSource{texels.data(), 4, 0, 0, 4, 3},
                       Color4B(255, 255, 255, 255));
        const std::vector<std::uint32_t> got = pixels();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // At three pixels to a texel the centres fall at 1/6, 1/2 and 5/6 of it, well away
                // from the borders where rounding could tip the floor to a neighbour.
                const double px = x + 0.5, py = y + 0.5;
                const bool inside = px >= c.area.minX() && px < c.area.maxX() && py >= c.area.minY() &&
                                    py < c.area.maxY();
                const Affine& m = c.toTexel;
                // Turned, u is py / 3 and v is 3 - px / 3. Pixel (0, 0) gives u 0.17 and v 2.83,
                // so texel 2 * 4 + 0 = 8; pixel (8, 11) gives 3.83 and 0.17, so texel 3.
                const int u = static_cast<int>(std::floor(m.a * px + m.c * py + m.tx));
                const int v = static_cast<int>(std::floor(m.b * px + m.d * py + m.ty));
                // Inside the area both indices are already in range, so the clamp changes nothing
                // there. Texels are opaque and the tint is white, so the texel itself is expected,
                // unblended.
                const std::uint32_t want = inside ? texels[std::clamp(v, 0, 2) * 4 + std::clamp(u, 0, 3)] : under;
                EXPECT_EQ(got[y * kW + x], want) << c.name << ": pixel (" << x << ", " << y << ")";
            }
    }
}

TEST_F(PainterTest, ATintedPictureMultipliesEveryTexelEvenInRunsAndAfterClearOnes) {
    // One row of texels drawn one to a pixel: runs, a repeat after another
    // colour, clear black first and in the middle, a translucent one.
    const std::vector<std::uint32_t> row = {0x00000000u, 0xFF804020u, 0xFF804020u, 0xFFFFFFFFu, 0xFF804020u,
                                            0x00000000u, 0x00000000u, 0xFF0000FFu, 0x80FF8000u, 0xFF0000FFu};
    const int n = static_cast<int>(row.size());
    const Color4B tint(200, 100, 50, 255);
    const std::uint32_t under = 0xFF202020u;
    _painter->clear(Color4B(32, 32, 32, 255));
    // Each row is its own blit, moved back by y to read the one texel row. The second call begins
    // after the first ended on opaque blue, so a product wrongly carried over would show.
    for (int y = 0; y < 2; ++y)
        _painter->blit(Affine::identity(), Rect(0, static_cast<float>(y), static_cast<float>(n), 1),
                       Affine::translation(0, static_cast<float>(-y)), PixelSource{row.data(), n, 0, 0, n, 1}, tint);
    // Rounds the product to the nearest whole number. Under this tint 0xFF804020 becomes
    // 0xFF641906: 128 * 200 / 255 is 100, 64 * 100 / 255 is 25 and 32 * 50 / 255 is 6.
    auto times = [](std::uint32_t v, int t) { return (v * static_cast<std::uint32_t>(t) + 127) / 255; };
    const std::vector<std::uint32_t> got = pixels();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < n; ++x) {
            const std::uint32_t s = row[x];
            // The texel keeps its own alpha, which is right for this tint because its alpha is
            // 255.
            const std::uint32_t tinted = (s & 0xFF000000u) | (times((s >> 16) & 0xFF, tint.r) << 16) |
                                         (times((s >> 8) & 0xFF, tint.g) << 8) | times(s & 0xFF, tint.b);
            EXPECT_EQ(got[y * kW + x], blendPixel(tinted, under)) << "pixel (" << x << ", " << y << ")";
        }
}

}  // namespace
