#pragma once
// The engine's Renderer on an SDL_Renderer: the window and the offscreen
// surface share it. Everything is drawn with SDL_RenderGeometry through the
// exact affine transform node space -> design points -> pixels; given the
// ARGB8888 surface that a software renderer draws into, it paints that
// surface itself instead (see surface_painter.h), with the same transforms.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include <SDL.h>

#include "engine/renderer.h"
#include "engine/view.h"

namespace engine::sdl {

class SurfacePainter;

class SdlRenderer final : public Renderer {
public:
    /// Does not own `renderer`; call releaseTextures() before it is destroyed.
    /// With `target`, the ARGB8888 surface that `renderer` draws into, the
    /// pictures are painted straight into it (the renderer is left unused).
    explicit SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target = nullptr);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    /// Clears to `clear` and takes the frame's viewport.
    void beginFrame(const Viewport& viewport, Color4B clear);
    /// Paints the frame outside the viewport's area in `color`, over whatever
    /// was drawn there (nothing where the area is the whole frame).
    void coverSurround(Color4B color);
    /// Frees label pictures that have not been drawn for a while.
    void endFrame();

    void drawColorRect(const Affine& nodeToWorld, Size size, Color4B color) override;
    void drawSpriteFrame(const Affine& nodeToWorld, const SpriteFrame& frame, Color4B tint,
                         const Rect& region = Rect()) override;
    void drawLabel(const Affine& nodeToWorld, const Label& label, std::uint8_t opacity) override;
    bool prepareTexture(const std::string& path, Size pixels, std::string& error) override;
    bool checkTextureFile(const std::string& path, Size pixels, std::string& error) override;

    /// Destroys every cached texture (sheets and labels).
    void releaseTextures();

    // For tests: what the caches hold.
    std::size_t labelCacheSize() const { return _labels.size(); }
    std::size_t labelRenderCount() const { return _labelRenders; }
    std::size_t sheetTextureCount() const { return _sheets.size(); }
    /// Whether pictures are painted straight into a surface.
    bool paintsSurface() const { return _painter != nullptr; }
    const Viewport& viewport() const { return _viewport; }

private:
    struct LabelPicture {
        SDL_Texture* texture = nullptr;  ///< or, when painting a surface:
        SDL_Surface* pixels = nullptr;
        unsigned revision = 0;
        float pixelScale = 0.0f;
        Rect placement;  ///< where the picture goes, in the label's own points
        std::uint64_t lastFrame = 0;
    };

    /// A sheet's picture: a texture, or the pixels when painting a surface.
    struct Sheet {
        SDL_Texture* texture = nullptr;
        SDL_Surface* pixels = nullptr;
        bool loaded() const { return texture || pixels; }
    };
    const Sheet& sheet(const SpriteFrame& frame);
    /// Reads a texture file into a sheet picture (neither part set when it cannot: see IMG_GetError).
    Sheet loadSheet(const std::string& path);
    static void freeSheet(Sheet& sheet);
    bool renderLabelPicture(const Label& label, float pixelScale, LabelPicture& picture);
    /// Draws a quad given by its corners in node points (bottom-left, bottom-right, top-right, top-left).
    void drawQuad(const Affine& nodeToPixel, const Vec2 (&corners)[4], const SDL_FPoint (&uv)[4],
                  SDL_Texture* texture, SDL_Color color);

    SDL_Renderer* _renderer;
    bool _software = false;
    Viewport _viewport;
    Affine _worldToPixel;
    std::uint64_t _frame = 0;
    std::size_t _labelRenders = 0;
    std::unique_ptr<SurfacePainter> _painter;
    std::map<std::string, Sheet> _sheets;  // neither picture: failed, reported
    std::unordered_map<std::uint64_t, LabelPicture> _labels;
};

/// Design points -> pixels (y down) for a viewport, as an affine transform.
Affine worldToPixelTransform(const Viewport& viewport);

}  // namespace engine::sdl
