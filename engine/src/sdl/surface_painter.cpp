#include "surface_painter.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

/// x * y / 255, rounded, for bytes.
inline std::uint32_t mul255(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

inline std::uint32_t pack(Color4B c) {
    return (static_cast<std::uint32_t>(c.a) << 24) | (static_cast<std::uint32_t>(c.r) << 16) |
           (static_cast<std::uint32_t>(c.g) << 8) | static_cast<std::uint32_t>(c.b);
}

/// The source pixel as drawn: as it is, or multiplied by a tint.
struct Plain {
    std::uint32_t operator()(std::uint32_t s) const { return s; }
};
/// Pictures come in runs of one texel (flat earth, sky, a texel wider than a
/// pixel), so the last product is kept: multiplying each anew made level 2's
/// densest frame a fifth more work, its tinted foundation under every slide.
struct Tinted {
    std::uint32_t r, g, b, a;
    std::uint32_t lastIn = 0, lastOut = 0;  // any tint leaves clear black as it is
    std::uint32_t operator()(std::uint32_t s) {
        if (s != lastIn) {
            lastIn = s;
            lastOut = (mul255(s >> 24, a) << 24) | (mul255((s >> 16) & 0xFF, r) << 16) |
                      (mul255((s >> 8) & 0xFF, g) << 8) | mul255(s & 0xFF, b);
        }
        return lastOut;
    }
};

inline int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

/// A texel coordinate in fixed point, 32 bits of fraction (a walk across a
/// frame strays less than a float's own rounding), within what a span can
/// walk to without overflowing (a picture is far smaller).
constexpr int kFraction = 32;
inline std::int64_t toFixed(float v) {
    constexpr float kLimit = 1e6f;
    if (std::isnan(v)) return 0;
    // Rounded half away from zero.
    const double f = static_cast<double>(std::clamp(v, -kLimit, kLimit)) * 4294967296.0;
    return static_cast<std::int64_t>(f + (f < 0.0 ? -0.5 : 0.5));
}
/// The texel that a fixed-point coordinate falls in, clamped to [lo, hi].
inline int clampTexel(std::int64_t f, int lo, int hi) {
    const std::int64_t t = f >> kFraction;  // floor: below lo either way
    return t < lo ? lo : (t > hi ? hi : static_cast<int>(t));
}

}  // namespace

std::uint32_t blendPixel(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return d;
    const std::uint32_t ia = 255 - a;
    // Red and blue in one word, green and alpha in another: (s x a + d x (255 - a)) / 255,
    // rounded, with the source's own alpha taken as 255 so that the result's alpha is
    // a + d_alpha x (1 - a).
    std::uint32_t rb = (s & 0xFF00FFu) * a + (d & 0xFF00FFu) * ia + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    std::uint32_t ag = (((s >> 8) & 0xFFu) | 0xFF0000u) * a + ((d >> 8) & 0xFF00FFu) * ia + 0x800080u;
    ag = (ag + ((ag >> 8) & 0xFF00FFu)) & 0xFF00FF00u;
    return ag | rb;
}

SurfacePainter::SurfacePainter(SDL_Surface* target) : _target(target) {}

void SurfacePainter::clear(Color4B color) {
    // Only noted: a frame's first draw is its sky, a fill of the whole frame
    // that leaves one colour again, and writing every pixel twice (the clear,
    // then the sky) was a sixth of a drawn frame in wasm.
    _uniform = true;
    _unwritten = true;
    _uniformColor = pack(color);
}

void SurfacePainter::finish() {
    if (!_unwritten) return;
    _unwritten = false;
    auto* base = static_cast<std::uint32_t*>(_target->pixels);
    const int pitch = _target->pitch / 4;
    for (int y = 0; y < _target->h; ++y) {
        std::uint32_t* row = base + static_cast<std::ptrdiff_t>(y) * pitch;
        std::fill(row, row + _target->w, _uniformColor);
    }
}

template <class Row>
void SurfacePainter::spans(const Affine& m, const Rect& area, const Affine& pixelToTexel, Row row) {
    const float det = m.a * m.d - m.b * m.c;
    if (!(std::fabs(det) > 1e-12f) || !(area.size.width > 0.0f) || !(area.size.height > 0.0f)) return;
    const Affine inv = m.inverted();  // pixel -> node point
    const Rect box = m.applyToRect(area);
    const int width = _target->w;
    const int height = _target->h;
    if (!std::isfinite(box.minY()) || !std::isfinite(box.maxY())) return;
    const int top = std::max(0, static_cast<int>(std::floor(std::max(box.minY(), -1.0f))));
    const int bottom = std::min(height, static_cast<int>(std::ceil(std::min(box.maxY(), static_cast<float>(height)))));
    const float nx0 = area.minX(), nx1 = area.maxX(), ny0 = area.minY(), ny1 = area.maxY();

    for (int y = top; y < bottom; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        // The row's centres xc for which the node point k * xc + o lies in [min, max), per axis.
        float lo = 0.0f, hi = static_cast<float>(width);
        bool empty = false;
        auto within = [&](float k, float o, float minV, float maxV) {
            if (std::fabs(k) < 1e-9f) {
                if (!(o >= minV && o < maxV)) empty = true;
                return;
            }
            float from = (minV - o) / k, to = (maxV - o) / k;
            if (k < 0.0f) std::swap(from, to);
            lo = std::max(lo, from);
            hi = std::min(hi, to);
        };
        within(inv.a, inv.c * yc + inv.tx, nx0, nx1);
        within(inv.b, inv.d * yc + inv.ty, ny0, ny1);
        if (empty || !(lo < hi)) continue;
        // Pixels whose centre x + 0.5 lies in [lo, hi).
        const int x0 = std::max(0, static_cast<int>(std::ceil(lo - 0.5f)));
        const int x1 = std::min(width, static_cast<int>(std::ceil(hi - 0.5f)));
        if (x0 >= x1) continue;
        const float xc = static_cast<float>(x0) + 0.5f;
        row(y, Span{x0, x1, pixelToTexel.a * xc + pixelToTexel.c * yc + pixelToTexel.tx,
                    pixelToTexel.b * xc + pixelToTexel.d * yc + pixelToTexel.ty});
    }
}

void SurfacePainter::fill(const Affine& toPixel, const Rect& area, Color4B color) {
    if (color.a == 0) return;
    auto* base = static_cast<std::uint32_t*>(_target->pixels);
    const int pitch = _target->pitch / 4;
    const std::uint32_t c = pack(color);
    // Over the one colour of a clear a translucent fill gives one colour too:
    // the game's sky is such a fill of the whole frame, and blended pixel by
    // pixel it was over a quarter of a drawn frame's work.
    const bool overUniform = _uniform;
    std::uint32_t under = _uniformColor, over = blendPixel(c, _uniformColor);
    const long long whole = static_cast<long long>(_target->w) * _target->h;
    if (_unwritten) {
        // Still one colour and not yet written: a fill of the whole frame
        // makes it another colour, still unwritten; anything less writes it.
        long long covered = 0;
        spans(toPixel, area, Affine::identity(), [&](int, const Span& s) { covered += s.x1 - s.x0; });
        if (covered == 0) return;
        if (covered == whole) {
            _uniformColor = over;
            return;
        }
        finish();
    }
    long long covered = 0;
    spans(toPixel, area, Affine::identity(), [&](int y, const Span& s) {
        std::uint32_t* d = base + static_cast<std::ptrdiff_t>(y) * pitch;
        covered += s.x1 - s.x0;
        if (overUniform || color.a == 255) {
            std::fill(d + s.x0, d + s.x1, over);
            return;
        }
        // Elsewhere too, what lies under a fill comes in runs of one colour.
        for (int x = s.x0; x < s.x1; ++x) {
            if (d[x] != under) {
                under = d[x];
                over = blendPixel(c, under);
            }
            d[x] = over;
        }
    });
    if (covered == 0) return;
    _uniform = (overUniform || color.a == 255) && covered == whole;
    if (_uniform) _uniformColor = over;
}

void SurfacePainter::blit(const Affine& toPixel, const Rect& area, const Affine& toTexel, const PixelSource& src,
                          Color4B tint) {
    if (tint.a == 0 || !src.pixels || src.x1 <= src.x0 || src.y1 <= src.y0) return;
    finish();
    _uniform = false;
    const Affine pixelToTexel = toTexel * toPixel.inverted();
    const float du = pixelToTexel.a, dv = pixelToTexel.b;
    auto* base = static_cast<std::uint32_t*>(_target->pixels);
    const int pitch = _target->pitch / 4;
    const int umax = src.x1 - 1, vmax = src.y1 - 1;
    const std::int64_t stepU = toFixed(du), stepV = toFixed(dv);

    auto draw = [&](auto shade) {
        spans(toPixel, area, pixelToTexel, [&](int y, const Span& s) {
            std::uint32_t* d = base + static_cast<std::ptrdiff_t>(y) * pitch;
            // Texel coordinates walk the span in fixed point: integer adds
            // and shifts per pixel, where a float turned into an int costs
            // a range check each time in wasm.
            std::int64_t fu = toFixed(s.u);
            if (dv == 0.0f) {
                // Along a row of texels: the usual upright picture.
                const std::uint32_t* texels =
                    src.pixels + static_cast<std::ptrdiff_t>(clampInt(static_cast<int>(s.v), src.y0, vmax)) * src.pitch;
                for (int x = s.x0; x < s.x1; ++x, fu += stepU) {
                    d[x] = blendPixel(shade(texels[clampTexel(fu, src.x0, umax)]), d[x]);
                }
                return;
            }
            std::int64_t fv = toFixed(s.v);
            for (int x = s.x0; x < s.x1; ++x, fu += stepU, fv += stepV) {
                const int iu = clampTexel(fu, src.x0, umax);
                const int iv = clampTexel(fv, src.y0, vmax);
                d[x] = blendPixel(shade(src.pixels[static_cast<std::ptrdiff_t>(iv) * src.pitch + iu]), d[x]);
            }
        });
    };
    if (tint == Color4B(255, 255, 255, 255)) {
        draw(Plain{});
    } else {
        draw(Tinted{tint.r, tint.g, tint.b, tint.a, 0, 0});
    }
}

}  // namespace engine::sdl
