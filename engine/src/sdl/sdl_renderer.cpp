#include "sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <SDL_image.h>

#include "engine/label.h"
#include "engine/log.h"
#include "engine/scene_controller.h"
#include "engine/sprite.h"
#include "picture_header.h"
#include "surface_painter.h"
#include "text.h"

namespace engine::sdl {

namespace {

/// Label pictures not drawn for this many frames are freed (about three seconds).
constexpr std::uint64_t kLabelIdleFrames = 180;

SDL_Color modulate(Color4B c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

/// What prepareTexture and checkTextureFile say of a picture smaller than its sheet.
std::string smallerThanSheet(const std::string& path, int w, int h, Size pixels) {
    char sizes[96];
    std::snprintf(sizes, sizeof sizes, " is %d x %d pixels, smaller than the %.0f x %.0f its sheet gives", w, h,
                  static_cast<double>(pixels.width), static_cast<double>(pixels.height));
    return "texture " + path + sizes;
}

/// The pixels of an ARGB8888 surface, all of them readable.
PixelSource wholeSurface(const SDL_Surface* s) {
    return PixelSource{static_cast<const std::uint32_t*>(s->pixels), s->pitch / 4, 0, 0, s->w, s->h};
}

/// The affine map node points -> texel coordinates that takes the node points
/// (x0, y0), (x0 + w, y0) and (x0, y0 + h) to the texels bl, br and tl.
Affine nodeToTexel(float x0, float y0, float w, float h, Vec2 bl, Vec2 br, Vec2 tl) {
    Affine m;
    m.a = (br.x - bl.x) / w;
    m.b = (br.y - bl.y) / w;
    m.c = (tl.x - bl.x) / h;
    m.d = (tl.y - bl.y) / h;
    m.tx = bl.x - m.a * x0 - m.c * y0;
    m.ty = bl.y - m.b * x0 - m.d * y0;
    return m;
}

}  // namespace

Affine worldToPixelTransform(const Viewport& v) {
    // x' = ax + (x - ox) s, y' = ay + ah - (y - oy) s: the y flip puts the
    // origin at the top left, the area's offset puts the picture in its place.
    return Affine{v.scale, 0.0f, 0.0f, -v.scale, v.area.origin.x - v.visibleOrigin.x * v.scale,
                  v.area.origin.y + v.area.size.height + v.visibleOrigin.y * v.scale};
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target) : _renderer(renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) _software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (target && target->format->format == SDL_PIXELFORMAT_ARGB8888 && target->pixels)
        _painter = std::make_unique<SurfacePainter>(target);
}

SdlRenderer::~SdlRenderer() { releaseTextures(); }

void SdlRenderer::releaseTextures() {
    for (auto& [path, sheet] : _sheets) freeSheet(sheet);
    _sheets.clear();
    for (auto& [id, picture] : _labels) {
        if (picture.texture) SDL_DestroyTexture(picture.texture);
        if (picture.pixels) SDL_FreeSurface(picture.pixels);
    }
    _labels.clear();
}

void SdlRenderer::beginFrame(const Viewport& viewport, Color4B clear) {
    ++_frame;
    _viewport = viewport;
    if (!(_viewport.scale > 0.0f)) _viewport.scale = 1.0f;
    if (!(_viewport.contentScale > 0.0f)) _viewport.contentScale = 1.0f;
    _worldToPixel = worldToPixelTransform(_viewport);
    if (_painter) {
        _painter->clear(clear);
        return;
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(_renderer);
    // Untextured geometry blends with the renderer's draw mode.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::coverSurround(Color4B color) {
    if (!_viewport.hasSurround()) return;
    // What the scene drew past its area (a backdrop, the clouds above a tall
    // screen) is covered, so the surround is one quiet colour.
    const Size frame = _viewport.frameSize;
    const Rect& a = _viewport.area;
    const Rect bands[4] = {
        Rect(0, 0, frame.width, a.minY()),                              // above
        Rect(0, a.maxY(), frame.width, frame.height - a.maxY()),        // below
        Rect(0, a.minY(), a.minX(), a.size.height),                     // left
        Rect(a.maxX(), a.minY(), frame.width - a.maxX(), a.size.height),  // right
    };
    const Color4B opaque(color.r, color.g, color.b, 255);
    if (_painter) {
        for (const Rect& band : bands)
            if (band.size.width > 0 && band.size.height > 0) _painter->fill(Affine::identity(), band, opaque);
        return;
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, opaque.r, opaque.g, opaque.b, 255);
    for (const Rect& band : bands) {
        if (band.size.width <= 0 || band.size.height <= 0) continue;
        const SDL_FRect r{band.origin.x, band.origin.y, band.size.width, band.size.height};
        SDL_RenderFillRectF(_renderer, &r);
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::endFrame() {
    if (_painter) _painter->finish();
    for (auto it = _labels.begin(); it != _labels.end();) {
        if (it->second.lastFrame + kLabelIdleFrames < _frame) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            if (it->second.pixels) SDL_FreeSurface(it->second.pixels);
            it = _labels.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlRenderer::drawQuad(const Affine& nodeToPixel, const Vec2 (&corners)[4], const SDL_FPoint (&uv)[4],
                           SDL_Texture* texture, SDL_Color color) {
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = nodeToPixel.apply(corners[i]);
        vertices[i].position = SDL_FPoint{p.x, p.y};
        vertices[i].color = color;
        vertices[i].tex_coord = uv[i];
    }
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    if (_software && texture) {
        // The software renderer draws an axis-aligned textured quad as a plain
        // (possibly flipped) copy, which is wrong when the texture runs across
        // the quad - a quarter turn. A fan around the centre is drawn exactly.
        const SDL_FPoint& p0 = vertices[0].position;
        const SDL_FPoint& p1 = vertices[1].position;
        const SDL_FPoint& t0 = vertices[0].tex_coord;
        const SDL_FPoint& t1 = vertices[1].tex_coord;
        const bool horizontal = std::fabs(p1.y - p0.y) < 1e-3f;
        const bool vertical = std::fabs(p1.x - p0.x) < 1e-3f;
        const bool textureHorizontal = std::fabs(t1.y - t0.y) < 1e-6f;
        if ((horizontal || vertical) && horizontal != textureHorizontal) {
            SDL_Vertex fan[5] = {vertices[0], vertices[1], vertices[2], vertices[3], vertices[0]};
            fan[4].position = SDL_FPoint{(vertices[0].position.x + vertices[2].position.x) * 0.5f,
                                         (vertices[0].position.y + vertices[2].position.y) * 0.5f};
            fan[4].tex_coord = SDL_FPoint{(vertices[0].tex_coord.x + vertices[2].tex_coord.x) * 0.5f,
                                          (vertices[0].tex_coord.y + vertices[2].tex_coord.y) * 0.5f};
            static const int fanIndices[12] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
            SDL_RenderGeometry(_renderer, texture, fan, 5, fanIndices, 12);
            return;
        }
    }
    SDL_RenderGeometry(_renderer, texture, vertices, 4, indices, 6);
}

void SdlRenderer::drawColorRect(const Affine& nodeToWorld, Size size, Color4B color) {
    if (color.a == 0 || size.width <= 0 || size.height <= 0) return;
    if (_painter) {
        _painter->fill(_worldToPixel * nodeToWorld, Rect(0, 0, size.width, size.height), color);
        return;
    }
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    const SDL_FPoint uv[4] = {};
    drawQuad(_worldToPixel * nodeToWorld, corners, uv, nullptr, modulate(color));
}

SdlRenderer::Sheet SdlRenderer::loadSheet(const std::string& path) {
    Sheet sheet;
    if (_painter) {
        if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
            sheet.pixels = loaded->format->format == SDL_PIXELFORMAT_ARGB8888
                               ? loaded
                               : SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            if (sheet.pixels != loaded) SDL_FreeSurface(loaded);
        }
    } else {
        sheet.texture = IMG_LoadTexture(_renderer, path.c_str());
        if (sheet.texture) {
            SDL_SetTextureBlendMode(sheet.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(sheet.texture, SDL_ScaleModeLinear);
        }
    }
    return sheet;
}

void SdlRenderer::freeSheet(Sheet& sheet) {
    if (sheet.texture) SDL_DestroyTexture(sheet.texture);
    if (sheet.pixels) SDL_FreeSurface(sheet.pixels);
    sheet = Sheet();
}

const SdlRenderer::Sheet& SdlRenderer::sheet(const SpriteFrame& frame) {
    if (auto it = _sheets.find(frame.texturePath); it != _sheets.end()) return it->second;
    Sheet sheet;
    if (frame.texturePath.empty()) {
        logError("sprites", "frame " + frame.name + " names no texture file");
    } else {
        sheet = loadSheet(frame.texturePath);
        // A texture that went missing or broke after its sheet was added (or
        // that was added while nothing drew): its frames would not be drawn,
        // and a scene without its pictures is no game to go on with.
        if (!sheet.loaded())
            SceneController::instance().fail("cannot load texture " + frame.texturePath + " (frame " + frame.name +
                                              "): " + IMG_GetError());
    }
    return _sheets.emplace(frame.texturePath, sheet).first->second;
}

bool SdlRenderer::prepareTexture(const std::string& path, Size pixels, std::string& error) {
    auto it = _sheets.find(path);
    if (it != _sheets.end() && !it->second.loaded()) {
        _sheets.erase(it);  // failed before: the file may have been mended since
        it = _sheets.end();
    }
    if (it == _sheets.end()) {
        Sheet loaded = loadSheet(path);
        if (!loaded.loaded()) {
            error = "cannot load texture " + path + ": " + IMG_GetError();
            return false;
        }
        it = _sheets.emplace(path, loaded).first;
    }
    int w = 0, h = 0;
    if (it->second.pixels) {
        w = it->second.pixels->w;
        h = it->second.pixels->h;
    } else {
        SDL_QueryTexture(it->second.texture, nullptr, nullptr, &w, &h);
    }
    if (static_cast<float>(w) < pixels.width || static_cast<float>(h) < pixels.height) {
        error = smallerThanSheet(path, w, h, pixels);
        freeSheet(it->second);
        _sheets.erase(it);
        return false;
    }
    return true;
}

bool SdlRenderer::checkTextureFile(const std::string& path, Size pixels, std::string& error) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) {
        error = "cannot load texture " + path + ": " + SDL_GetError();
        return false;
    }
    int w = 0, h = 0;
    bool known = false;
    unsigned char head[kPictureHeaderBytes] = {};
    const std::size_t got = SDL_RWread(file, head, 1, sizeof head);
    const PictureKind kind = pictureKind(head, got);
    if (kind != PictureKind::OTHER) {
        if (const std::optional<PictureSize> size = pictureHeaderSize(head, got)) {
            w = size->width;
            h = size->height;
            known = true;
        } else {
            error = "cannot load texture " + path + ": a " + (kind == PictureKind::PNG ? "PNG" : "WebP") +
                    " file whose header is cut short or damaged";
        }
    } else if (SDL_RWseek(file, 0, RW_SEEK_SET) == 0) {
        // Neither: only its decoder knows its size (no sheet of ours is one).
        if (SDL_Surface* whole = IMG_Load_RW(file, 0)) {
            w = whole->w;
            h = whole->h;
            known = true;
            SDL_FreeSurface(whole);
        } else {
            error = "cannot load texture " + path + ": " + IMG_GetError();
        }
    } else {
        error = "cannot load texture " + path + ": " + SDL_GetError();
    }
    SDL_RWclose(file);
    if (!known) return false;
    if (static_cast<float>(w) < pixels.width || static_cast<float>(h) < pixels.height) {
        error = smallerThanSheet(path, w, h, pixels);
        return false;
    }
    return true;
}

void SdlRenderer::drawSpriteFrame(const Affine& nodeToWorld, const SpriteFrame& frame, Color4B tint,
                                  const Rect& region) {
    if (tint.a == 0) return;
    const Sheet& picture = sheet(frame);
    if (!picture.loaded()) return;
    int tw = 0, th = 0;
    if (picture.pixels) {
        tw = picture.pixels->w;
        th = picture.pixels->h;
    } else {
        SDL_QueryTexture(picture.texture, nullptr, nullptr, &tw, &th);
    }
    if (tw <= 0 || th <= 0) return;

    // Frame sizes are texture pixels; a point is contentScale of them.
    const float cs = _viewport.contentScale;
    const float w = frame.rect.size.width / cs;
    const float h = frame.rect.size.height / cs;
    if (w <= 0 || h <= 0) return;
    // The trimmed picture sits in the untrimmed source box shifted by the offset (y up).
    const float x0 = (frame.sourceSize.width / cs - w) * 0.5f + frame.offset.x / cs;
    const float y0 = (frame.sourceSize.height / cs - h) * 0.5f + frame.offset.y / cs;

    float cx0 = x0, cy0 = y0, cx1 = x0 + w, cy1 = y0 + h;
    if (region.size.width != 0.0f || region.size.height != 0.0f) {
        cx0 = std::max(cx0, region.minX());
        cy0 = std::max(cy0, region.minY());
        cx1 = std::min(cx1, region.maxX());
        cy1 = std::min(cy1, region.maxY());
        if (cx1 <= cx0 || cy1 <= cy0) return;
    }

    // Texture pixels of the upright corners. A rotated frame is stored a quarter
    // turn clockwise: upright top-left is the stored top-right.
    const float fx = frame.rect.origin.x, fy = frame.rect.origin.y;
    const float fw = frame.rect.size.width, fh = frame.rect.size.height;
    Vec2 bl, br, tl;
    if (frame.rotated) {
        bl = {fx, fy};
        br = {fx, fy + fw};
        tl = {fx + fh, fy};
    } else {
        bl = {fx, fy + fh};
        br = {fx + fw, fy + fh};
        tl = {fx, fy};
    }
    if (_painter) {
        // The frame's own texels only: nearest sampling never reads a neighbour in the sheet.
        PixelSource source = wholeSurface(picture.pixels);
        source.x0 = std::clamp(static_cast<int>(std::lround(fx)), 0, tw);
        source.y0 = std::clamp(static_cast<int>(std::lround(fy)), 0, th);
        source.x1 = std::clamp(static_cast<int>(std::lround(fx + (frame.rotated ? fh : fw))), source.x0, tw);
        source.y1 = std::clamp(static_cast<int>(std::lround(fy + (frame.rotated ? fw : fh))), source.y0, th);
        _painter->blit(_worldToPixel * nodeToWorld, Rect(cx0, cy0, cx1 - cx0, cy1 - cy0),
                       nodeToTexel(x0, y0, w, h, bl, br, tl), source, tint);
        return;
    }
    auto uvAt = [&](float px, float py) {
        const float u = (px - x0) / w;  // 0 at the left, 1 at the right
        const float v = (py - y0) / h;  // 0 at the bottom, 1 at the top
        const Vec2 t = bl + (br - bl) * u + (tl - bl) * v;
        return SDL_FPoint{t.x / static_cast<float>(tw), t.y / static_cast<float>(th)};
    };
    const Vec2 corners[4] = {{cx0, cy0}, {cx1, cy0}, {cx1, cy1}, {cx0, cy1}};
    const SDL_FPoint uv[4] = {uvAt(cx0, cy0), uvAt(cx1, cy0), uvAt(cx1, cy1), uvAt(cx0, cy1)};
    drawQuad(_worldToPixel * nodeToWorld, corners, uv, picture.texture, modulate(tint));
}

bool SdlRenderer::renderLabelPicture(const Label& label, float pixelScale, LabelPicture& picture) {
    if (picture.texture) SDL_DestroyTexture(picture.texture);
    if (picture.pixels) SDL_FreeSurface(picture.pixels);
    picture.texture = nullptr;
    picture.pixels = nullptr;
    picture.placement = Rect();
    ++_labelRenders;

    FontLibrary& library = FontLibrary::instance();
    const std::string& text = label.getString();
    const int pixelSize = std::max(1, static_cast<int>(std::lround(label.getSystemFontSize() * pixelScale)));
    const Size box = label.getDimensions();
    // The colours go into the picture; drawing tints it with the node's colour and opacity.
    TextStyle style;
    style.fill = label.getTextColor();
    if (label.getOutlineWidth() > 0) {
        style.outline = std::max(1, static_cast<int>(std::lround(label.getOutlineWidth() * pixelScale)));
        style.outlineColor = label.getOutlineColor();
    }
    const float margin = static_cast<float>(style.outline) / pixelScale;

    SDL_Surface* surface = nullptr;
    if (box.width > 0 && box.height > 0) {
        // Wrapped in the box; a text too tall for it is drawn smaller until it fits.
        const int bw = static_cast<int>(std::ceil(box.width * pixelScale));
        const int bh = static_cast<int>(std::ceil(box.height * pixelScale));
        const TextLayout layout = library.layoutToFit(text, pixelSize, bw, bh);
        surface = library.render(layout, style, label.getHorizontalAlignment(), label.getVerticalAlignment(), bw, bh);
        if (surface) {
            const float pw = static_cast<float>(surface->w) / pixelScale;
            const float ph = static_cast<float>(surface->h) / pixelScale;
            picture.placement = Rect(-margin, box.height + margin - ph, pw, ph);
        }
    } else {
        const TextLayout layout = library.layout(text, pixelSize, 0, 0);
        surface = library.render(layout, style, label.getHorizontalAlignment(), label.getVerticalAlignment(), 0, 0);
        if (surface) {
            // The text's own size, placed in the content box by the alignments;
            // an outline spills out around it.
            const Size content = label.getContentSize();
            const float pw = static_cast<float>(surface->w) / pixelScale - 2 * margin;
            const float ph = static_cast<float>(surface->h) / pixelScale - 2 * margin;
            float x = 0.0f, y = 0.0f;
            switch (label.getHorizontalAlignment()) {
                case TextAlignment::LEFT: x = 0.0f; break;
                case TextAlignment::CENTER: x = (content.width - pw) * 0.5f; break;
                case TextAlignment::RIGHT: x = content.width - pw; break;
            }
            switch (label.getVerticalAlignment()) {
                case VerticalAlignment::TOP: y = content.height - ph; break;
                case VerticalAlignment::CENTER: y = (content.height - ph) * 0.5f; break;
                case VerticalAlignment::BOTTOM: y = 0.0f; break;
            }
            picture.placement = Rect(x - margin, y - margin, pw + 2 * margin, ph + 2 * margin);
        }
    }
    if (!surface) return false;
    if (_painter) {
        // The painter reads ARGB8888, which is what the font library makes.
        picture.pixels = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                             ? surface
                             : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        if (picture.pixels != surface) SDL_FreeSurface(surface);
        return picture.pixels != nullptr;
    }
    picture.texture = SDL_CreateTextureFromSurface(_renderer, surface);
    SDL_FreeSurface(surface);
    if (!picture.texture) {
        logError("text", std::string("cannot make a texture for a label: ") + SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(picture.texture, SDL_ScaleModeLinear);
    return true;
}

void SdlRenderer::drawLabel(const Affine& nodeToWorld, const Label& label, std::uint8_t opacity) {
    if (label.getString().empty() || opacity == 0) return;
    // Text is drawn at its on-screen pixel size. A label scaled up by its
    // nodes gets more pixels too, in half steps so that a scale animation
    // does not render the text again every frame.
    const float nodeScale = std::sqrt(std::fabs(nodeToWorld.a * nodeToWorld.d - nodeToWorld.b * nodeToWorld.c));
    const float boost = std::clamp(std::ceil(nodeScale * 2.0f - 0.01f) / 2.0f, 1.0f, 4.0f);
    const float pixelScale = _viewport.scale * boost;

    LabelPicture& picture = _labels[label.getUniqueId()];
    if (picture.revision != label.getRevision() || picture.pixelScale != pixelScale ||
        (picture.lastFrame == 0 && !picture.texture && !picture.pixels)) {
        renderLabelPicture(label, pixelScale, picture);
        picture.revision = label.getRevision();
        picture.pixelScale = pixelScale;
    }
    picture.lastFrame = _frame;
    if (!picture.texture && !picture.pixels) return;

    const Rect& r = picture.placement;
    const Vec2 corners[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
    const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // The picture holds the text's own colours.
    const Color3B node = label.getColor();
    const Color4B color(node.r, node.g, node.b, opacity);
    if (picture.pixels) {
        // Texel (0, 0) is the picture's top left, at the placement's top left corner.
        const auto pw = static_cast<float>(picture.pixels->w), ph = static_cast<float>(picture.pixels->h);
        _painter->blit(_worldToPixel * nodeToWorld, r,
                       nodeToTexel(r.minX(), r.minY(), r.size.width, r.size.height, Vec2(0, ph), Vec2(pw, ph),
                                   Vec2(0, 0)),
                       wholeSurface(picture.pixels), color);
        return;
    }
    drawQuad(_worldToPixel * nodeToWorld, corners, uv, picture.texture, modulate(color));
}

}  // namespace engine::sdl
