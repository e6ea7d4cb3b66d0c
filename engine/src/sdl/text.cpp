#include "text.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/scene_controller.h"

namespace engine::sdl {

namespace {

constexpr std::size_t kMaxOpenFonts = 48;
constexpr std::size_t kMaxRememberedTexts = 512;
constexpr int kMinPixelSize = 4;

bool g_ttfReady = false;

bool isSpace(std::uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

/// Scripts written without spaces: a line may break between any two characters.
bool isCjk(std::uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||   // radicals, CJK punctuation, kana, ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||   // hangul
           (c >= 0xF900 && c <= 0xFAFF) ||   // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||   // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||   // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);
}

/// Punctuation that must not start a line.
bool isClosing(std::uint32_t c) {
    switch (c) {
        case ',': case '.': case '!': case '?': case ';': case ':': case ')': case ']': case '}': case '%':
        case 0x2019: case 0x201D: case 0x2026:                      // ’ ” …
        case 0x3001: case 0x3002: case 0x3009: case 0x300B: case 0x300D: case 0x300F: case 0x3011:
        case 0x3015: case 0x3017: case 0x3019: case 0x301B:         // 、。〉》」』】〕〗〙〛
        case 0x30FC:                                                 // ー
        case 0xFF01: case 0xFF09: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF1F:
        case 0xFF3D: case 0xFF5D:                                    // ！）、．：；？］｝
            return true;
        default:
            return false;
    }
}

/// Punctuation that must not end a line.
bool isOpening(std::uint32_t c) {
    switch (c) {
        case '(': case '[': case '{': case 0x2018: case 0x201C:
        case 0x3008: case 0x300A: case 0x300C: case 0x300E: case 0x3010: case 0x3014: case 0x3016:
        case 0x3018: case 0x301A: case 0xFF08: case 0xFF3B: case 0xFF5B:
            return true;
        default:
            return false;
    }
}

struct Cp {
    std::uint32_t code;
    std::size_t begin, end;  // bytes
};

std::vector<Cp> decodeWithOffsets(const std::string& text) {
    std::vector<Cp> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        std::uint32_t code = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            code = c;
        } else if ((c >> 5) == 0x6 && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            code = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            len = 2;
        } else if ((c >> 4) == 0xE && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
            code = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            len = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80 &&
                   (s[i + 3] & 0xC0) == 0x80) {
            code = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            len = 4;
        }
        out.push_back({code, i, i + len});
        i += len;
    }
    return out;
}

int textWidth(TTF_Font* font, const std::string& text) {
    if (text.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

/// Whether a line may break between `before` and `after`.
bool mayBreakBetween(std::uint32_t before, std::uint32_t after) {
    if (isSpace(after)) return false;           // spaces stay at the end of the line they follow
    if (isClosing(after) || isOpening(before)) return false;
    if (isSpace(before)) return true;
    return isCjk(before) || isCjk(after);
}

/// Greedy line filling of one paragraph (no newlines) within `maxWidth` pixels.
void wrapParagraph(TTF_Font* font, const std::string& text, int maxWidth, std::vector<std::string>& lines) {
    const std::vector<Cp> cps = decodeWithOffsets(text);
    if (cps.empty()) {
        lines.emplace_back();
        return;
    }
    // Segments: runs that cannot break inside, with the spaces that follow them.
    struct Segment {
        std::size_t begin, contentEnd, end;  // bytes
    };
    std::vector<Segment> segments;
    std::size_t segBegin = cps[0].begin;
    for (std::size_t i = 1; i <= cps.size(); ++i) {
        if (i == cps.size() || mayBreakBetween(cps[i - 1].code, cps[i].code)) {
            const std::size_t end = i == cps.size() ? text.size() : cps[i].begin;
            std::size_t contentEnd = end;
            std::size_t k = i;
            while (k > 0 && cps[k - 1].begin >= segBegin && isSpace(cps[k - 1].code)) {
                contentEnd = cps[k - 1].begin;
                --k;
            }
            segments.push_back({segBegin, contentEnd, end});
            if (i < cps.size()) segBegin = cps[i].begin;
        }
    }

    // The longest run of whole characters from `begin` that fits (at least one character).
    auto fittingEnd = [&](std::size_t begin, std::size_t end) {
        std::size_t fit = begin;
        for (const Cp& cp : cps) {
            if (cp.begin < begin || cp.end > end) continue;
            if (fit > begin && textWidth(font, text.substr(begin, cp.end - begin)) > maxWidth) break;
            fit = cp.end;
        }
        return fit;
    };

    std::size_t lineBegin = segments[0].begin;
    std::size_t lineEnd = lineBegin;  // end of the line's content (without trailing spaces)
    bool hasContent = false;
    for (const Segment& seg : segments) {
        if (hasContent && textWidth(font, text.substr(lineBegin, seg.contentEnd - lineBegin)) > maxWidth) {
            lines.push_back(text.substr(lineBegin, lineEnd - lineBegin));
            lineBegin = seg.begin;
            hasContent = false;
        }
        if (!hasContent) {
            // A word wider than the box on its own: break it between characters.
            while (seg.contentEnd > lineBegin &&
                   textWidth(font, text.substr(lineBegin, seg.contentEnd - lineBegin)) > maxWidth) {
                const std::size_t fit = fittingEnd(lineBegin, seg.contentEnd);
                if (fit >= seg.contentEnd) break;
                lines.push_back(text.substr(lineBegin, fit - lineBegin));
                lineBegin = fit;
            }
        }
        lineEnd = seg.contentEnd;
        hasContent = true;
    }
    lines.push_back(text.substr(lineBegin, lineEnd - lineBegin));
}

void reportOnce(std::map<std::string, bool>& reported, const std::string& key, const std::string& message) {
    if (reported.emplace(key, true).second) logError("text", message);
}

}  // namespace

std::vector<std::uint32_t> decodeUtf8(const std::string& text) {
    std::vector<std::uint32_t> out;
    for (const Cp& cp : decodeWithOffsets(text)) out.push_back(cp.code);
    return out;
}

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
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        const std::string paragraph = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (boxWidth > 0)
            wrapParagraph(font, paragraph, boxWidth, out.lines);
        else
            out.lines.push_back(paragraph);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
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
