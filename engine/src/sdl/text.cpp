/*
 * Turns text into pixels with SDL_ttf. Each character gets the first listed face that has it,
 * neighbours with the same face merge into runs, and widths, line metrics and drawing go through
 * those runs, so that measured and drawn text agree. Line breaking and shrink-to-fit belong to the
 * core's text layout, which calls back here for metrics. The one FontLibrary holds the face
 * choices, the open fonts and the messages already reported, and its fonts must be closed before
 * TTF_Quit.
 */
#include "text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/log.h"
#include "engine/scene_controller.h"
#include "engine/text_layout.h"

namespace engine::sdl {

namespace {

constexpr std::size_t kMaxOpenFonts = 48;
// On reaching this size the table of remembered faces is emptied as a whole and fills again from
// use.
constexpr std::size_t kMaxRememberedChars = 4096;
constexpr int kMinPixelSize = 4;

bool g_ttfReady = false;

int textWidth(TTF_Font* font, std::string_view text) {
    if (text.empty()) return 0;
    // SDL_ttf wants a zero-terminated string, which a view into the middle of a line is not, hence
    // the copy.
    const std::string piece(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, piece.c_str(), &w, &h) != 0) return 0;
    return w;
}

void reportOnce(std::map<std::string, bool>& reported, const std::string& key, const std::string& message) {
    // emplace reports true only for a new key, so a failure met again on later frames is logged
    // once.
    if (reported.emplace(key, true).second) logError("text", message);
}

}  // namespace

std::vector<std::uint32_t> decodeUtf8(const std::string& text) { return text::decodeCodes(text); }

bool ensureTextReady() {
    // Only success is remembered: after a failed TTF_Init the next call tries again.
    if (g_ttfReady) return true;
    if (TTF_Init() != 0) {
        logError("text", std::string("cannot start SDL_ttf: ") + TTF_GetError());
        return false;
    }
    g_ttfReady = true;
    return true;
}

void shutdownText() {
    // Fonts have to be closed while SDL_ttf still runs. Resetting the flag below lets a later
    // ensureTextReady start it again.
    FontLibrary::instance().clear();
    if (g_ttfReady) {
        TTF_Quit();
        g_ttfReady = false;
    }
}

FontLibrary& FontLibrary::instance() {
    static FontLibrary library;
    return library;
}

FontLibrary::~FontLibrary() {
    // At exit SDL_ttf may already be gone; only close what is safe to close.
    if (g_ttfReady) {
        for (auto& [key, open] : _fonts) TTF_CloseFont(open.font);
        for (Candidate& c : _candidates)
            if (c.probe) TTF_CloseFont(c.probe);
    }
    _fonts.clear();
    _candidates.clear();
}

void FontLibrary::setFontFiles(std::vector<FontFile> files, std::string missingHint) {
    // Faces are known by their index in _candidates, so remembered faces and cached fonts of the
    // old list would point at the wrong files in the new one.
    clear();
    for (FontFile& f : files) {
        Candidate c;
        c.file = std::move(f);
        _candidates.push_back(std::move(c));
    }
    _missingHint = std::move(missingHint);
    _noFontReported = false;
}

void FontLibrary::clear() {
    for (auto& [key, open] : _fonts) TTF_CloseFont(open.font);
    _fonts.clear();
    _fontOrder.clear();
    _faceByChar.clear();
    for (Candidate& c : _candidates)
        if (c.probe) TTF_CloseFont(c.probe);
    _candidates.clear();
}

bool FontLibrary::covers(Candidate& c, std::uint32_t codepoint) {
    if (c.file.hasChar) return c.file.hasChar(codepoint);
    // A file that comes without its list of characters is asked itself.
    if (!c.probe && !c.unopenable) {
        // The size hardly matters here, as this font is only asked which characters it has and
        // never draws. It stays open until clear().
        if (ensureTextReady()) c.probe = TTF_OpenFontIndex(c.file.file.c_str(), 12, c.file.index);
        if (!c.probe) {
            // Marks the file so that it is not opened again for each new character, and so that
            // runs() does not pick it as the fallback.
            c.unopenable = true;
            reportOnce(_reported, "open:" + c.file.file, "cannot open the font " + c.file.file + ": " + TTF_GetError());
        }
    }
    return c.probe && TTF_GlyphIsProvided32(c.probe, codepoint) != 0;
}

int FontLibrary::faceOf(std::uint32_t codepoint) {
    if (auto it = _faceByChar.find(codepoint); it != _faceByChar.end()) return it->second;
    int found = -1;
    for (std::size_t i = 0; i < _candidates.size() && found < 0; ++i) {
        Candidate& c = _candidates[i];
        if (!c.unopenable && covers(c, codepoint) && !c.unopenable) found = static_cast<int>(i);
    }
    // A result of -1 is remembered too, so a character that no face has does not search the whole
    // list each time.
    if (_faceByChar.size() >= kMaxRememberedChars) _faceByChar.clear();
    _faceByChar.emplace(codepoint, found);
    return found;
}

std::vector<TextRun> FontLibrary::runs(std::string_view text) {
    std::vector<TextRun> out;
    if (text.empty()) return out;
    const std::vector<text::CodePoint> cps = text::decode(text);
    std::vector<int> faces(cps.size(), -1);
    int fallback = -1;  // for what no face has: the run before, else the next, else the first usable face
    for (std::size_t i = 0; i < cps.size(); ++i) {
        // Line breaks and other controls have no glyph: they go with their neighbours.
        if (cps[i].code < 0x20) continue;
        faces[i] = faceOf(cps[i].code);
        if (faces[i] < 0) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cps[i].code));
            reportOnce(_reported, std::string("cover:") + code,
                       std::string("no font has ") + code + " (in \"" + std::string(text) + "\"); it shows as a box");
        }
        // Ends up as the face of the first character that has one; characters before it without a
        // face will take it.
        if (fallback < 0) fallback = faces[i];
    }
    if (fallback < 0) {
        // Reached when no character found a face, for example in a text of newlines only: the
        // first file not known to be unopenable then serves.
        for (std::size_t i = 0; i < _candidates.size() && fallback < 0; ++i)
            if (!_candidates[i].unopenable) fallback = static_cast<int>(i);
    }
    if (fallback < 0) {
        if (!_noFontReported)
            logError("text", "no usable font: labels show no text" + (_missingHint.empty() ? "" : " (" + _missingHint + ")"));
        _noFontReported = true;
        return out;
    }
    // Starting from the fallback gives leading characters without a face the next face found. With
    // faces {-1, 0, -1, 2} the fallback is 0, the first three characters form one run in face 0
    // and the last a run in face 2.
    int previous = fallback;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const int face = faces[i] >= 0 ? faces[i] : previous;
        if (!out.empty() && out.back().face == face) {
            out.back().end = cps[i].end;
        } else {
            out.push_back({cps[i].begin, cps[i].end, face});
        }
        previous = face;
    }
    return out;
}

FontFace FontLibrary::face(int face) const {
    if (face < 0 || face >= static_cast<int>(_candidates.size())) return {};
    const FontFile& f = _candidates[static_cast<std::size_t>(face)].file;
    return {f.file, f.index, f.family};
}

// The cache owns the returned font: callers must not close it, nor keep it across many other
// font() calls or a clear(), which may close it.
TTF_Font* FontLibrary::font(int face, int pixelSize, int outline) {
    if (face < 0 || face >= static_cast<int>(_candidates.size()) || !ensureTextReady()) return nullptr;
    // Clamped before the key is made, so sizes 0 and 1 share one cache entry.
    pixelSize = std::max(1, pixelSize);
    outline = std::max(0, outline);
    const FontKey key{face, pixelSize, outline};
    if (auto it = _fonts.find(key); it != _fonts.end()) {
        // Moves the entry to the most recently used end. splice keeps list iterators valid, so the
        // one stored in the OpenFont still holds.
        _fontOrder.splice(_fontOrder.end(), _fontOrder, it->second.use);
        return it->second.font;
    }
    const FontFile& file = _candidates[static_cast<std::size_t>(face)].file;
    TTF_Font* font = TTF_OpenFontIndex(file.file.c_str(), pixelSize, file.index);
    if (!font) {
        reportOnce(_reported, "open:" + file.file, "cannot open font " + file.file + ": " + TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    TTF_SetFontKerning(font, 1);
    if (outline > 0) TTF_SetFontOutline(font, outline);
    // Room is made only after the new font has opened, so a failed open costs no cached font.
    if (_fonts.size() >= kMaxOpenFonts && !_fontOrder.empty()) {
        // Taken as a copy, because pop_front destroys the element and the key is still needed for
        // the lookup.
        const FontKey leastRecent = _fontOrder.front();
        _fontOrder.pop_front();
        if (auto it = _fonts.find(leastRecent); it != _fonts.end()) {
            TTF_CloseFont(it->second.font);
            _fonts.erase(it);
        }
    }
    _fonts.emplace(key, OpenFont{font, _fontOrder.insert(_fontOrder.end(), key)});
    return font;
}

// Runs are measured one by one, just as render() advances from run to run, so alignment computed
// from this width matches the drawn line. A run whose font cannot be opened counts as zero and is
// not drawn either.
int FontLibrary::width(std::string_view text, int pixelSize) {
    int total = 0;
    for (const TextRun& run : runs(text))
        if (TTF_Font* f = font(run.face, pixelSize)) total += textWidth(f, text.substr(run.begin, run.end - run.begin));
    return total;
}

void FontLibrary::lineMetrics(const std::vector<TextRun>& runs, int pixelSize, TextLayout& out) {
    int below = 0;
    for (const TextRun& run : runs) {
        TTF_Font* f = font(run.face, pixelSize);
        if (!f) continue;
        out.ascent = std::max(out.ascent, TTF_FontAscent(f));
        // The depth below the baseline is maximised apart from the ascent, as the two may come
        // from different faces. Ascent 20 with height 25 and ascent 18 with height 28 give depths
        // 5 and 10, so the line is 20 + 10 = 30 high, more than either face alone.
        below = std::max(below, TTF_FontHeight(f) - TTF_FontAscent(f));
        out.lineSkip = std::max(out.lineSkip, TTF_FontLineSkip(f));
    }
    out.height = out.ascent + below;  // of one line
}

text::Metrics FontLibrary::metrics(std::string_view text, int pixelSize, int& ascent) {
    // An empty text still has the height of a line of the first face.
    TextLayout one;
    lineMetrics(runs(text.empty() ? std::string_view(" ") : text), pixelSize, one);
    ascent = one.ascent;
    // The callback captures the size by value and measures with the same fonts as the line
    // metrics, so the core wraps by real widths. With no usable font the numbers stay 0, which
    // render() and measure() test for.
    return {one.lineSkip, one.height, [this, pixelSize](std::string_view piece) { return width(piece, pixelSize); }};
}

TextLayout FontLibrary::layout(const std::string& text, int pixelSize, int boxWidth, int boxHeight) {
    int ascent = 0;
    const text::Metrics m = metrics(text, pixelSize, ascent);
    return fromBlock(text::layBlock(text, pixelSize, boxWidth, boxHeight, m), m, ascent);
}

TextLayout FontLibrary::layoutToFit(const std::string& text, int pixelSize, int boxWidth, int boxHeight) {
    int ascent = 0;
    text::Metrics last;
    // Called for each size that fitBlock tries; last and ascent keep the values of the latest
    // call, and fromBlock then combines them with the block.
    const text::Block block = text::fitBlock(text, pixelSize, kMinPixelSize, boxWidth, boxHeight, [&](int size) {
        last = metrics(text, size, ascent);
        return last;
    });
    return fromBlock(block, last, ascent);
}

TextLayout FontLibrary::fromBlock(const text::Block& block, const text::Metrics& metrics, int ascent) {
    TextLayout out;
    out.lines = block.lines;
    out.pixelSize = block.size;
    out.lineSkip = metrics.lineSkip;
    out.ascent = ascent;
    out.height = block.height;
    out.width = block.width;
    out.fits = block.fits;
    return out;
}

namespace {

SDL_Surface* coverageSurface(int width, int height) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    // Transparent white: blending white glyphs onto it keeps their edges white, only the alpha varies.
    if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 0));
    return s;
}

void blitGlyphs(TTF_Font* font, const std::string& piece, SDL_Surface* target, int x, int y) {
    if (!font || piece.empty()) return;
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, piece.c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) return;
    // Where the boxes of two runs overlap, blending keeps the coverage already there; a plain copy
    // would replace it with the transparent part of the new box.
    SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
    SDL_Rect dst{x, y, glyphs->w, glyphs->h};
    SDL_BlitSurface(glyphs, nullptr, target, &dst);
    SDL_FreeSurface(glyphs);
}

/// Colours the coverage of `fill` (and of `edge` under it) in place, straight alpha.
void paint(SDL_Surface* fill, SDL_Surface* edge, const TextStyle& style) {
    const float fa = style.fill.a / 255.0f, oa = style.outlineColor.a / 255.0f;
    for (int y = 0; y < fill->h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(fill->pixels) + y * fill->pitch);
        const auto* under =
            edge ? reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(edge->pixels) + y * edge->pitch)
                 : nullptr;
        for (int x = 0; x < fill->w; ++x) {
            const float f = static_cast<float>(row[x] >> 24) / 255.0f * fa;
            // The outline counts only where the fill leaves room. With f = 0.5 over a full, opaque
            // outline, o is 0.5 and a is 1: an opaque pixel, half of each colour.
            const float o = under ? static_cast<float>(under[x] >> 24) / 255.0f * oa * (1.0f - f) : 0.0f;
            const float a = f + o;
            // Guards the division by a in mix, and replaces the transparent white of the coverage
            // surface with zero.
            if (a <= 0.0f) {
                row[x] = 0;
                continue;
            }
            auto mix = [&](std::uint8_t top, std::uint8_t bottom) {
                // Dividing by the total alpha keeps the colour straight: with f = 0.25 and no
                // outline, top * 0.25 / 0.25 is the fill colour unchanged, and only the alpha is
                // 64.
                return static_cast<std::uint32_t>(std::lround((top * f + bottom * o) / a));
            };
            row[x] = static_cast<std::uint32_t>(std::lround(a * 255.0f)) << 24 |
                     mix(style.fill.r, style.outlineColor.r) << 16 | mix(style.fill.g, style.outlineColor.g) << 8 |
                     mix(style.fill.b, style.outlineColor.b);
        }
    }
}

}  // namespace

SDL_Surface* FontLibrary::render(const TextLayout& layout, const TextStyle& style, TextAlignment hAlign,
                                 VerticalAlignment vAlign, int width, int height) {
    // A layout made without a usable font has a line skip of 0.
    if (layout.lines.empty() || layout.lineSkip <= 0) return nullptr;
    // If either side is missing, both are taken from the block.
    if (width <= 0 || height <= 0) {
        width = layout.width;
        height = layout.height;
    }
    if (width <= 0 || height <= 0) return nullptr;
    const int margin = std::max(0, style.outline);
    SDL_Surface* fill = coverageSurface(width + 2 * margin, height + 2 * margin);
    // Same size as the fill, because paint() walks both surfaces with the same x and y. Without an
    // outline there is no edge surface.
    SDL_Surface* edge = margin > 0 ? coverageSurface(fill ? fill->w : 1, fill ? fill->h : 1) : nullptr;
    if (!fill || (margin > 0 && !edge)) {
        if (fill) SDL_FreeSurface(fill);
        if (edge) SDL_FreeSurface(edge);
        return nullptr;
    }
    int y = margin;
    switch (vAlign) {
        case VerticalAlignment::TOP: break;
        // For a box 40 high, a block of 30 and a margin of 2, y is 2 + 5 = 7. A block taller than
        // the box gives a negative offset, and the blit clips what falls outside the surface.
        case VerticalAlignment::CENTER: y += (height - layout.height) / 2; break;
        case VerticalAlignment::BOTTOM: y += height - layout.height; break;
    }
    for (const std::string& line : layout.lines) {
        const int lineWidth = this->width(line, layout.pixelSize);
        int x = margin;
        switch (hAlign) {
            case TextAlignment::LEFT: break;
            case TextAlignment::CENTER: x += (width - lineWidth) / 2; break;
            case TextAlignment::RIGHT: x += width - lineWidth; break;
        }
        // Run by run along one baseline.
        for (const TextRun& run : runs(line)) {
            TTF_Font* plain = font(run.face, layout.pixelSize);
            if (!plain) continue;
            const std::string piece = line.substr(run.begin, run.end - run.begin);
            // Lowers faces with a smaller ascent onto the shared baseline: with a line ascent of
            // 20 and a face ascent of 16 the glyphs start 4 pixels down.
            const int top = y + layout.ascent - TTF_FontAscent(plain);
            // An outlined glyph picture is larger by the outline on each side, so it starts one
            // margin further up and left to sit centred under the plain one.
            if (edge) blitGlyphs(font(run.face, layout.pixelSize, margin), piece, edge, x - margin, top - margin);
            blitGlyphs(plain, piece, fill, x, top);
            // Advances by the plain width even when there is an outline, which keeps fill and edge
            // in step and agrees with width().
            x += textWidth(plain, piece);
        }
        y += layout.lineSkip;
    }
    paint(fill, edge, style);
    if (edge) SDL_FreeSurface(edge);
    // Nothing here keeps the surface, so the caller has to free it.
    return fill;
}

Size TtfTextMeasurer::measure(const std::string& text, float fontSize) {
    // Measured at the pixel size it will be drawn at, so hinting rounds the same way.
    float scale = SceneController::instance().getViewport().scale;
    // Written as a negation so that NaN, too, falls back to 1.
    if (!(scale > 0.0f)) scale = 1.0f;
    const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    const TextLayout layout = FontLibrary::instance().layout(text, pixelSize, 0, 0);
    // Without a usable font the size is estimated, already in points: 5 characters at size 20 give
    // 55 x 24.
    if (layout.lineSkip <= 0)
        return Size(fontSize * 0.55f * static_cast<float>(decodeUtf8(text).size()), fontSize * 1.2f);
    // Back from pixels to points: size 20 at scale 1.5 is measured at 30 pixels, and a width of 90
    // pixels returns as 60.
    return Size(static_cast<float>(layout.width) / scale, static_cast<float>(layout.height) / scale);
}

}  // namespace engine::sdl
