#pragma once
// Text on SDL_ttf: runs of a text in the faces that have their characters,
// among the font files the platform lists; fonts cached per (face, pixel
// size, outline); line breaking, shrink-to-fit and rendering into a surface.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/label.h"
#include "engine/math.h"
#include "engine/text_layout.h"

namespace engine::sdl {

/// A font face on disk.
struct FontFace {
    std::string file;
    int index = 0;
    std::string family;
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

/// A piece of a text drawn in one face: bytes [begin, end) and the face's
/// place in the font list.
struct TextRun {
    std::size_t begin = 0, end = 0;
    int face = 0;
};

/// Text laid out in lines at one pixel size.
struct TextLayout {
    std::vector<std::string> lines;
    int pixelSize = 0;
    int lineSkip = 0;   ///< pixels from one baseline to the next
    int ascent = 0;     ///< pixels from the top of a line to its baseline
    int height = 0;     ///< pixels of the whole block
    int width = 0;      ///< pixels of the widest line
    bool fits = true;   ///< within the box it was laid out for
};

/// How glyphs are coloured: the fill, and an outline `outline` pixels wide
/// under them (0: none).
struct TextStyle {
    Color4B fill;
    int outline = 0;
    Color4B outlineColor;
};

/// Decodes UTF-8; malformed bytes become U+FFFD.
std::vector<std::uint32_t> decodeUtf8(const std::string& text);

/// Fonts and text on SDL_ttf. A text is drawn in runs, each run in the first
/// face of the list that has its characters (so an English text takes a
/// full-width mark from a CJK face and every letter from the Latin one);
/// measuring, wrapping, shrink-to-fit and drawing all work on the runs.
class FontLibrary {
public:
    static FontLibrary& instance();

    /// The font files to choose from, best first, and what to tell the user
    /// when there is none. Forgets every earlier choice.
    void setFontFiles(std::vector<FontFile> files, std::string missingHint);
    bool hasFontFiles() const { return !_candidates.empty(); }

    /// `text` in runs of one face each, in order; empty for an empty text or
    /// when there is no usable font at all. A character that no face has goes
    /// with the run before it (or the first face) and is reported once.
    std::vector<TextRun> runs(std::string_view text);
    /// The face at `face` in the font list (invalid when out of range).
    FontFace face(int face) const;
    /// An open font of `pixelSize` pixels per em, with an outline of `outline`
    /// pixels (0: the plain glyphs), cached; null (reported once) on failure.
    TTF_Font* font(int face, int pixelSize, int outline = 0);
    /// The width in pixels of one line of `text` at `pixelSize`, run by run.
    int width(std::string_view text, int pixelSize);

    /// Lays `text` out at `pixelSize`. With a box width (> 0) the lines wrap
    /// within it as text::breakLines says (as few lines as fit, as even as
    /// they can be); without one only newlines break. The line height is that
    /// of the tallest face the text uses.
    TextLayout layout(const std::string& text, int pixelSize, int boxWidth, int boxHeight);
    /// Lays out with the largest pixel size, from `pixelSize` down, whose
    /// lines fit in the box (stops at a small minimum and reports `fits` false).
    TextLayout layoutToFit(const std::string& text, int pixelSize, int boxWidth, int boxHeight);

    /// The text in the style's colours, straight alpha, each line placed per
    /// the alignments in a surface of `width` x `height` (0 x 0: the size of
    /// the block) with a margin of the outline's width all round. Null when
    /// nothing can be drawn.
    SDL_Surface* render(const TextLayout& layout, const TextStyle& style, TextAlignment hAlign,
                        VerticalAlignment vAlign, int width, int height);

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
    bool covers(Candidate& candidate, std::uint32_t codepoint);
    /// The first face that has `codepoint`, -1 when none has it (remembered).
    int faceOf(std::uint32_t codepoint);
    /// Ascent, line skip and height of the tallest faces among `runs`.
    void lineMetrics(const std::vector<TextRun>& runs, int pixelSize, TextLayout& out);
    /// How `text` is set at `pixelSize`, for the core's layout; `ascent` too.
    text::Metrics metrics(std::string_view text, int pixelSize, int& ascent);
    static TextLayout fromBlock(const text::Block& block, const text::Metrics& metrics, int ascent);

    struct FontKey {
        int face;
        int pixelSize;
        int outline;
        bool operator<(const FontKey& o) const {
            return std::tie(face, pixelSize, outline) < std::tie(o.face, o.pixelSize, o.outline);
        }
    };
    // The open fonts, at most kMaxOpenFonts; the one used longest ago is
    // closed for a new one. Least recently used, not oldest opened: a caller
    // may hold a font while it asks for another (an outlined run takes its
    // plain font, then its ringed one), and the font it just asked for must
    // stay open.
    struct OpenFont {
        TTF_Font* font;
        std::list<FontKey>::iterator use;  // its place in _fontOrder
    };
    std::map<FontKey, OpenFont> _fonts;
    std::list<FontKey> _fontOrder;  // used longest ago first
    std::unordered_map<std::uint32_t, int> _faceByChar;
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
