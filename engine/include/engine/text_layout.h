#pragma once
// Text layout that does not depend on fonts: UTF-8 decoding, where a line may
// break, and breaking a text into lines within a width. Widths come from a
// callback, so every platform lays text out with the same code and its own
// fonts.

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
/// can be, and no line made of one lone CJK character when it can be
/// helped. Lines break only where mayBreakBetween allows, except inside a
/// word that is wider than `maxWidth` on its own, which breaks between its
/// characters. Spaces at a break are dropped.
std::vector<std::string> breakLines(std::string_view text, int maxWidth, const WidthFunction& width);

}  // namespace engine::text
