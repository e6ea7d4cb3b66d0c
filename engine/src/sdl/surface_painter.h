#pragma once
// Drawing straight into an ARGB8888 memory surface, for the offscreen view.
//
// SDL's software renderer draws textured triangles one generic pixel at a
// time (about 20 ns a pixel, several full screens a frame at 720 x 1280) and
// makes a temporary surface for every blended fill. The pictures the engine
// draws are parallelograms (a node rectangle under an affine transform), so
// each row of pixels is one span whose texel coordinates change linearly:
// the painter finds the span and walks it. Sampling is nearest, at pixel
// centres; a pixel belongs to a shape when its centre lies inside (edges that
// two tiles share are drawn once). Blending is SDL_BLENDMODE_BLEND.

#include <cstdint>

#include <SDL.h>

#include "engine/math.h"

namespace engine::sdl {

/// The pixels of an ARGB8888 picture that a draw may read: a texel rectangle
/// [x0, x1) x [y0, y1) of `pixels` (texel coordinates outside are clamped to it).
struct PixelSource {
    const std::uint32_t* pixels = nullptr;
    int pitch = 0;  ///< in pixels
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

/// Blends `src` over `dst` (straight alpha, ARGB8888) as SDL_BLENDMODE_BLEND does.
std::uint32_t blendPixel(std::uint32_t src, std::uint32_t dst);

class SurfacePainter {
public:
    /// `target` must be ARGB8888; it is not owned.
    explicit SurfacePainter(SDL_Surface* target);

    /// Starts a frame of one colour (written to the target by the first draw
    /// that needs it, or by finish()).
    void clear(Color4B color);
    /// Writes whatever the target still lacks: call it before reading the target.
    void finish();
    /// Fills `area` (node points) mapped by `toPixel` (node points -> pixels, y down).
    void fill(const Affine& toPixel, const Rect& area, Color4B color);
    /// Draws the picture over `area`: `toTexel` maps node points to texel
    /// coordinates of `source`; `tint` multiplies the colours, its alpha is the opacity.
    void blit(const Affine& toPixel, const Rect& area, const Affine& toTexel, const PixelSource& source,
              Color4B tint);

private:
    struct Span {
        int x0, x1;        ///< pixels [x0, x1) of the row
        float u, v;        ///< texel coordinates at the centre of pixel x0
    };
    /// Calls `row(y, span)` for every row of pixels that the parallelogram covers.
    template <class Row>
    void spans(const Affine& toPixel, const Rect& area, const Affine& pixelToTexel, Row row);

    SDL_Surface* _target;
    /// Every pixel of the target is `_uniformColor`: true from a clear for as
    /// long as only fills of the whole target follow it. Nothing but this
    /// painter writes the target between a clear and the end of the frame.
    bool _uniform = false;
    /// ...and the target is not yet that colour (a clear and whole-frame
    /// fills since, nothing written).
    bool _unwritten = false;
    std::uint32_t _uniformColor = 0;
};

}  // namespace engine::sdl
