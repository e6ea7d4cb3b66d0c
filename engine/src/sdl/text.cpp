#include "text.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/scene_controller.h"
#include "engine/text_layout.h"

namespace engine::sdl {

namespace {

constexpr std::size_t kMaxOpenFonts = 48;
constexpr std::size_t kMaxRememberedTexts = 512;
constexpr int kMinPixelSize = 4;

bool g_ttfReady = false;

int textWidth(TTF_Font* font, std::string_view text) {
    if (text.empty()) return 0;
    const std::string piece(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, piece.c_str(), &w, &h) != 0) return 0;
    return w;
}

void reportOnce(std::map<std::string, bool>& reported, const std::string& key, const std::string& message) {
    if (reported.emplace(key, true).second) logError("text", message);
}

}  // namespace

std::vector<std::uint32_t> decodeUtf8(const std::string& text) { return text::decodeCodes(text); }

bool ensureTextReady() {
    if (g_ttfReady) return true;
    if (TTF_Init() != 0) {
        logError("text", std::string("cannot start SDL_ttf: ") + TTF_GetError());
        return false;
    }
    g_ttfReady = true;
    return true;
}

void shutdownText() {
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
        for (auto& [key, font] : _fonts) TTF_CloseFont(font);
        for (Candidate& c : _candidates)
            if (c.probe) TTF_CloseFont(c.probe);
    }
    _fonts.clear();
    _candidates.clear();
}

void FontLibrary::setFontFiles(std::vector<FontFile> files, std::string missingHint) {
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
    for (auto& [key, font] : _fonts) TTF_CloseFont(font);
    _fonts.clear();
    _fontOrder.clear();
    _faceByText.clear();
    for (Candidate& c : _candidates)
        if (c.probe) TTF_CloseFont(c.probe);
    _candidates.clear();
}

bool FontLibrary::covers(Candidate& c, std::uint32_t codepoint) {
    if (c.file.hasChar) return c.file.hasChar(codepoint);
    // A file that comes without its list of characters is asked itself.
    if (!c.probe && !c.unopenable) {
        if (ensureTextReady()) c.probe = TTF_OpenFontIndex(c.file.file.c_str(), 12, c.file.index);
        if (!c.probe) {
            c.unopenable = true;
            reportOnce(_reported, "open:" + c.file.file, "cannot open the font " + c.file.file + ": " + TTF_GetError());
        }
    }
    return c.probe && TTF_GlyphIsProvided32(c.probe, codepoint) != 0;
}

FontFace FontLibrary::chooseFace(const std::vector<std::uint32_t>& codepoints) {
    FontFace chosen;
    std::vector<std::uint32_t> wanted;
    for (std::uint32_t c : codepoints)
        if (c >= 0x20) wanted.push_back(c);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    // The first that covers the most (all, when one does).
    std::size_t bestCount = 0;
    for (Candidate& c : _candidates) {
        if (c.unopenable) continue;
        std::size_t covered = 0;
        for (std::uint32_t w : wanted) covered += covers(c, w) ? 1 : 0;
        if (c.unopenable) continue;
        if (!chosen.valid() || covered > bestCount) {
            chosen.file = c.file.file;
            chosen.index = c.file.index;
            chosen.family = c.file.family;
            bestCount = covered;
        }
        if (covered == wanted.size()) break;
    }
    chosen.coversAll = chosen.valid() && bestCount == wanted.size();
    if (!chosen.valid() && !_noFontReported) {
        _noFontReported = true;
        logError("text", "no usable font: labels show no text" + (_missingHint.empty() ? "" : " (" + _missingHint + ")"));
    }
    return chosen;
}

FontFace FontLibrary::faceFor(const std::string& text) {
    // Most labels hold short texts that repeat (scores, titles): remember the choice per text.
    if (auto it = _faceByText.find(text); it != _faceByText.end()) return it->second;
    FontFace face = chooseFace(decodeUtf8(text));
    if (face.valid() && !face.coversAll)
        reportOnce(_reported, "cover:" + face.file,
                   "no font has every character of \"" + text + "\"; using " + face.family);
    if (_faceByText.size() >= kMaxRememberedTexts) _faceByText.clear();
    _faceByText.emplace(text, face);
    return face;
}

TTF_Font* FontLibrary::font(const FontFace& face, int pixelSize) {
    if (!face.valid() || !ensureTextReady()) return nullptr;
    pixelSize = std::max(1, pixelSize);
    const FontKey key{face.file, face.index, pixelSize};
    if (auto it = _fonts.find(key); it != _fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), pixelSize, face.index);
    if (!font) {
        reportOnce(_reported, "open:" + face.file,
                   "cannot open font " + face.file + ": " + TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    TTF_SetFontKerning(font, 1);
    if (_fonts.size() >= kMaxOpenFonts && !_fontOrder.empty()) {
        const FontKey oldest = _fontOrder.front();
        _fontOrder.pop_front();
        if (auto it = _fonts.find(oldest); it != _fonts.end()) {
            TTF_CloseFont(it->second);
            _fonts.erase(it);
        }
    }
    _fonts.emplace(key, font);
    _fontOrder.push_back(key);
    return font;
}

TextLayout FontLibrary::layout(TTF_Font* font, const std::string& text, int pixelSize, int boxWidth,
                               int boxHeight) {
    TextLayout out;
    out.pixelSize = pixelSize;
    if (!font) {
        out.fits = false;
        return out;
    }
    out.lines = text::breakLines(text, boxWidth, [font](std::string_view piece) { return textWidth(font, piece); });
    out.lineSkip = TTF_FontLineSkip(font);
    const int fontHeight = TTF_FontHeight(font);
    out.height = out.lines.empty() ? 0 : out.lineSkip * static_cast<int>(out.lines.size() - 1) + fontHeight;
    for (const std::string& line : out.lines) out.width = std::max(out.width, textWidth(font, line));
    if (boxWidth > 0 && out.width > boxWidth) out.fits = false;
    if (boxHeight > 0 && out.height > boxHeight) out.fits = false;
    return out;
}

TextLayout FontLibrary::layoutToFit(const FontFace& face, const std::string& text, int pixelSize, int boxWidth,
                                    int boxHeight) {
    TextLayout last;
    const int minimum = std::min(pixelSize, kMinPixelSize);
    for (int size = pixelSize; size >= minimum; --size) {
        last = layout(font(face, size), text, size, boxWidth, boxHeight);
        if (last.fits || last.lines.empty()) return last;
        if (!font(face, size)) return last;
    }
    return last;
}

SDL_Surface* FontLibrary::render(TTF_Font* font, const TextLayout& layout, TextAlignment hAlign,
                                 VerticalAlignment vAlign, int width, int height) {
    if (!font || layout.lines.empty()) return nullptr;
    if (width <= 0 || height <= 0) {
        width = layout.width;
        height = layout.height;
    }
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!target) return nullptr;
    // Transparent white: blending white glyphs onto it keeps their edges white, only the alpha varies.
    SDL_FillRect(target, nullptr, SDL_MapRGBA(target->format, 255, 255, 255, 0));
    int y = 0;
    switch (vAlign) {
        case VerticalAlignment::TOP: y = 0; break;
        case VerticalAlignment::CENTER: y = (height - layout.height) / 2; break;
        case VerticalAlignment::BOTTOM: y = height - layout.height; break;
    }
    const SDL_Color white{255, 255, 255, 255};
    for (const std::string& line : layout.lines) {
        if (!line.empty()) {
            if (SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, line.c_str(), white)) {
                int x = 0;
                switch (hAlign) {
                    case TextAlignment::LEFT: x = 0; break;
                    case TextAlignment::CENTER: x = (width - glyphs->w) / 2; break;
                    case TextAlignment::RIGHT: x = width - glyphs->w; break;
                }
                SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
                SDL_Rect dst{x, y, glyphs->w, glyphs->h};
                SDL_BlitSurface(glyphs, nullptr, target, &dst);
                SDL_FreeSurface(glyphs);
            }
        }
        y += layout.lineSkip;
    }
    return target;
}

Size TtfTextMeasurer::measure(const std::string& text, float fontSize) {
    // Measured at the pixel size it will be drawn at, so hinting rounds the same way.
    float scale = SceneController::instance().getViewport().scale;
    if (!(scale > 0.0f)) scale = 1.0f;
    const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    FontLibrary& library = FontLibrary::instance();
    const FontFace face = library.faceFor(text);
    TTF_Font* font = library.font(face, pixelSize);
    if (!font) return Size(fontSize * 0.55f * static_cast<float>(decodeUtf8(text).size()), fontSize * 1.2f);
    const TextLayout layout = library.layout(font, text, pixelSize, 0, 0);
    return Size(static_cast<float>(layout.width) / scale, static_cast<float>(layout.height) / scale);
}

}  // namespace engine::sdl
