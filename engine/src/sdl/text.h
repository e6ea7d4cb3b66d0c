#pragma once
// Text on SDL_ttf: the face for a text chosen by its characters among the
// font files the platform lists, fonts cached per (file, pixel size), line
// breaking, shrink-to-fit and rendering into a surface.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/label.h"
#include "engine/math.h"

namespace engine::sdl {

/// A font face on disk.
struct FontFace {
    std::string file;
    int index = 0;
    std::string family;
    bool coversAll = false;  ///< whether it has a glyph for every character of the text it was chosen for
    bool valid() const { return !file.empty(); }
};

/// A font file the platform offers, in its order of preference.
struct FontFile {
    std::string file;
    int index = 0;
    std::string family;
    /// Whether the face has a glyph for a character; empty: the font is asked.
    std::function<bool(std::uint32_t)> hasChar;
};

/// Text laid out in lines at one pixel size.
struct TextLayout {
    std::vector<std::string> lines;
    int pixelSize = 0;
    int lineSkip = 0;   ///< pixels from one baseline to the next
    int height = 0;     ///< pixels of the whole block
    int width = 0;      ///< pixels of the widest line
    bool fits = true;   ///< within the box it was laid out for
};

/// Decodes UTF-8; malformed bytes become U+FFFD.
std::vector<std::uint32_t> decodeUtf8(const std::string& text);

class FontLibrary {
public:
    static FontLibrary& instance();

    /// The font files to choose from, best first, and what to tell the user
    /// when there is none. Forgets every earlier choice.
    void setFontFiles(std::vector<FontFile> files, std::string missingHint);
    bool hasFontFiles() const { return !_candidates.empty(); }

    /// The first face that covers every character of `text`; when none covers
    /// all, the one that covers the most. Invalid when there is no usable font.
    FontFace faceFor(const std::string& text);
    /// An open font of `pixelSize` pixels per em, cached; null (reported once) on failure.
    TTF_Font* font(const FontFace& face, int pixelSize);

    /// Lays `text` out at `pixelSize`. With a box width (> 0) the lines wrap
    /// within it as text::breakLines says (as few lines as fit, as even as
    /// they can be); without one only newlines break.
    TextLayout layout(TTF_Font* font, const std::string& text, int pixelSize, int boxWidth, int boxHeight);
    /// Lays out with the largest pixel size, from `pixelSize` down, whose
    /// lines fit in the box (stops at a small minimum and reports `fits` false).
    TextLayout layoutToFit(const FontFace& face, const std::string& text, int pixelSize, int boxWidth,
                           int boxHeight);

    /// White text with alpha coverage, each line placed per the alignments in
    /// a surface of `width` x `height` (0 x 0: the size of the block). Null
    /// when nothing can be drawn.
    SDL_Surface* render(TTF_Font* font, const TextLayout& layout, TextAlignment hAlign, VerticalAlignment vAlign,
                        int width, int height);

    /// Closes every font and forgets the files and every choice (before TTF_Quit).
    void clear();
    std::size_t openFontCount() const { return _fonts.size(); }

private:
    FontLibrary() = default;
    ~FontLibrary();
    /// A font file in the order of preference, with a small open face to ask
    /// for glyphs when the platform gave no list of characters.
    struct Candidate {
        FontFile file;
        TTF_Font* probe = nullptr;
        bool unopenable = false;
    };
    FontFace chooseFace(const std::vector<std::uint32_t>& codepoints);
    bool covers(Candidate& candidate, std::uint32_t codepoint);

    struct FontKey {
        std::string file;
        int index;
        int pixelSize;
        bool operator<(const FontKey& o) const {
            return std::tie(file, index, pixelSize) < std::tie(o.file, o.index, o.pixelSize);
        }
    };
    std::map<FontKey, TTF_Font*> _fonts;
    std::list<FontKey> _fontOrder;  // oldest first, to bound the cache
    std::unordered_map<std::string, FontFace> _faceByText;
    std::vector<Candidate> _candidates;
    std::map<std::string, bool> _reported;
    std::string _missingHint;
    bool _noFontReported = false;
};

/// Measures single-line text in points with the fonts that labels draw with.
class TtfTextMeasurer : public TextMeasurer {
public:
    Size measure(const std::string& text, float fontSize) override;
};

/// TTF_Init once; false (with a message) when it fails.
bool ensureTextReady();
/// Closes the fonts and the font list, then TTF_Quit.
void shutdownText();

}  // namespace engine::sdl
