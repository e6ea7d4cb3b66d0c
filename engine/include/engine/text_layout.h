#pragma once
// Text layout that does not depend on fonts: UTF-8 decoding, where a line may
// break, breaking a text into lines within a width, and shrink-to-fit in a
// box. Widths and line heights come from callbacks, so every platform lays
// text out with the same code and its own fonts.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

/// One character of a UTF-8 text and the bytes it takes.
struct CodePoint {
    std::uint32_t code = 0;
    std::size_t begin = 0, end = 0;
};

/// Decodes UTF-8; malformed bytes become U+FFFD, one per byte.
std::vector<CodePoint> decode(std::string_view text);
std::vector<std::uint32_t> decodeCodes(std::string_view text);

bool isSpace(std::uint32_t c);
/// Scripts written without spaces (CJK ideographs, kana, hangul, full-width
/// forms): a line may break between any two of their characters.
bool isCjk(std::uint32_t c);
/// Punctuation that must not start a line ("！", "，", "。", "？", "）", ...).
bool isClosing(std::uint32_t c);
/// Punctuation that must not end a line ("（", "“", ...).
bool isOpening(std::uint32_t c);

/// Whether a line may break between two neighbouring characters: after spaces
/// and around CJK characters, never before a space or closing punctuation,
/// never after opening punctuation.
bool mayBreakBetween(std::uint32_t before, std::uint32_t after);

/// A line that holds a single CJK character and nothing else but punctuation:
/// a stray ideograph that reads badly on its own.
bool isLoneCjkLine(std::string_view line);

/// Width in pixels of one line of text (a piece of the text being broken).
using WidthFunction = std::function<int(std::string_view)>;

/// Breaks `text` into lines no wider than `maxWidth` pixels (> 0). Newlines
/// always break. Each paragraph takes as few lines as the width allows, and
/// among those breaks the one whose lines are most even: the longest line
/// as short as it can be, then the lengths as close to each other as they
/// can be (the earlier lines the longer on a tie), and no line made of one
/// lone CJK character when it can be helped. Lines break only where
/// mayBreakBetween allows, except inside a word that is wider than
/// `maxWidth` on its own, which breaks between its characters. Spaces at a
/// break are dropped.
///
/// Time and memory grow about linearly with the text (10,000 characters in
/// a few milliseconds and under 3 MB). `width` is asked about each piece
/// between break places and each pair of neighbouring pieces; a paragraph
/// whose possible lines hold at most 256 KiB of text in all (a short text,
/// or any text in a narrow box) also has every one of them measured whole.
/// A long paragraph in a wide box takes a line's width as the sum of its
/// pieces and of what each join between neighbours adds, which is exact for
/// widths that add up or kern pairwise and within a pixel or so for a
/// shaped line.
std::vector<std::string> breakLines(std::string_view text, int maxWidth, const WidthFunction& width);

/// How the platform's fonts set a text at one size, in pixels.
struct Metrics {
    int lineSkip = 0;    ///< from one baseline to the next; 0: no font at this size
    int lineHeight = 0;  ///< of one line
    WidthFunction width;
};

/// A text's lines at one size, in pixels.
struct Block {
    std::vector<std::string> lines;
    int size = 0;      ///< the font size they are set at
    int width = 0;     ///< of the widest line
    int height = 0;    ///< of the whole block
    bool fits = true;  ///< within the box they were laid out for (false without a font)
};

/// The lines of `text` at `size`: broken within `boxWidth` (0: only at
/// newlines), measured, and whether they fit in `boxWidth` x `boxHeight`
/// (0: no limit that way).
Block layBlock(std::string_view text, int size, int boxWidth, int boxHeight, const Metrics& metrics);
/// Shrink-to-fit: the block at the largest size from `size` down to
/// `minSize` that fits in the box; when none does, the one at `minSize`
/// (`fits` false). `metricsAt` gives the fonts' metrics at a size.
Block fitBlock(std::string_view text, int size, int minSize, int boxWidth, int boxHeight,
               const std::function<Metrics(int)>& metricsAt);

}  // namespace engine::text
