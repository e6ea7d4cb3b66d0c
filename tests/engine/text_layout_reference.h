#pragma once
// The line breaking the engine did before it was made near linear: every
// line that fits measured whole, and the fewest lines, the shortest longest
// line and the evenest break found by filling tables of lines x positions
// (cubic time, quadratic memory). Kept as the reference that the layout must
// agree with, line for line, on the game's texts and on any text short
// enough to search this way.

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text_layout.h"

namespace texttest::reference {

using namespace engine::text;

namespace detail {

/// A piece that stays on one line: bytes [begin, contentEnd), without the spaces after it.
struct Segment {
    std::size_t begin, contentEnd;
};

/// The pieces of a paragraph between the places where it may break; a word
/// too wide for any line is cut between its characters too, keeping closing
/// marks with what they close and opening ones with what they open.
inline std::vector<Segment> segmentsOf(std::string_view text, const std::vector<CodePoint>& cps, int maxWidth,
                                const WidthFunction& width) {
    std::vector<Segment> segments;
    auto contentEnd = [&](std::size_t from, std::size_t to) {  // code point indices, to > from
        while (to > from && isSpace(cps[to - 1].code)) --to;
        return to > from ? cps[to - 1].end : cps[from].begin;
    };
    std::size_t from = 0;
    bool onlySpaces = true;  // leading spaces stay with the first word
    for (std::size_t k = 1; k <= cps.size(); ++k) {
        onlySpaces = onlySpaces && isSpace(cps[k - 1].code);
        if (k < cps.size() && (onlySpaces || !mayBreakBetween(cps[k - 1].code, cps[k].code))) continue;
        const std::size_t begin = cps[from].begin, end = contentEnd(from, k);
        if (k - from > 1 && width(text.substr(begin, end - begin)) > maxWidth) {
            std::size_t pieceFrom = from;
            for (std::size_t c = from + 1; c < k; ++c) {
                const std::uint32_t before = cps[c - 1].code, after = cps[c].code;
                if (isSpace(before) || isSpace(after) || isClosing(after) || isOpening(before)) continue;
                segments.push_back({cps[pieceFrom].begin, contentEnd(pieceFrom, c)});
                pieceFrom = c;
            }
            segments.push_back({cps[pieceFrom].begin, contentEnd(pieceFrom, k)});
        } else {
            segments.push_back({begin, end});
        }
        from = k;
    }
    return segments;
}

inline constexpr long long kNone = std::numeric_limits<long long>::max();

/// Lines [i, j) of the segments, with their widths.
struct Span {
    std::size_t from, to;
    int width;
    bool lone;
};

/// The break with exactly `count` lines whose longest line is shortest, then
/// whose squared widths add up least; lone lines only if `allowLone`.
/// Returns the spans from the last line to the first, or nothing.
inline std::vector<const Span*> bestBreak(const std::vector<std::vector<Span>>& endingAt, std::size_t segments,
                                   std::size_t count, bool allowLone) {
    // Longest line: a minimax over prefixes, exact.
    std::vector<std::vector<long long>> longest(count + 1, std::vector<long long>(segments + 1, kNone));
    longest[0][0] = 0;
    for (std::size_t k = 1; k <= count; ++k)
        for (std::size_t j = 1; j <= segments; ++j)
            for (const Span& s : endingAt[j]) {
                if ((s.lone && !allowLone) || longest[k - 1][s.from] == kNone) continue;
                longest[k][j] = std::min(longest[k][j], std::max<long long>(longest[k - 1][s.from], s.width));
            }
    const long long limit = longest[count][segments];
    if (limit == kNone) return {};

    // Within that longest line, the most even lines.
    std::vector<std::vector<long long>> squares(count + 1, std::vector<long long>(segments + 1, kNone));
    std::vector<std::vector<const Span*>> via(count + 1, std::vector<const Span*>(segments + 1, nullptr));
    squares[0][0] = 0;
    for (std::size_t k = 1; k <= count; ++k)
        for (std::size_t j = 1; j <= segments; ++j)
            for (const Span& s : endingAt[j]) {
                if ((s.lone && !allowLone) || s.width > limit || squares[k - 1][s.from] == kNone) continue;
                const long long cost = squares[k - 1][s.from] + static_cast<long long>(s.width) * s.width;
                if (cost <= squares[k][j]) {  // on a tie the earlier lines are the longer
                    squares[k][j] = cost;
                    via[k][j] = &s;
                }
            }
    std::vector<const Span*> out;
    for (std::size_t k = count, j = segments; k > 0; --k) {
        const Span* s = via[k][j];
        out.push_back(s);
        j = s->from;
    }
    return out;
}

inline void breakParagraph(std::string_view text, int maxWidth, const WidthFunction& width, std::vector<std::string>& lines) {
    const std::vector<CodePoint> cps = decode(text);
    if (cps.empty()) {
        lines.emplace_back();
        return;
    }
    const std::vector<Segment> segs = segmentsOf(text, cps, maxWidth, width);
    const std::size_t m = segs.size();
    auto lineText = [&](std::size_t i, std::size_t j) {
        return text.substr(segs[i].begin, segs[j - 1].contentEnd - segs[i].begin);
    };

    // Every line that fits (or holds one piece that fits nowhere), by its last piece.
    std::vector<std::vector<Span>> endingAt(m + 1);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = i + 1; j <= m; ++j) {
            const std::string_view line = lineText(i, j);
            const int w = width(line);
            if (w > maxWidth && j > i + 1) break;
            endingAt[j].push_back({i, j, w, isLoneCjkLine(line)});
        }

    // The fewest lines, then the best break with that many.
    std::vector<std::size_t> fewest(m + 1, m + 1);
    fewest[0] = 0;
    for (std::size_t j = 1; j <= m; ++j)
        for (const Span& s : endingAt[j]) fewest[j] = std::min(fewest[j], fewest[s.from] + 1);
    std::vector<const Span*> chosen = bestBreak(endingAt, m, fewest[m], false);
    if (chosen.empty()) chosen = bestBreak(endingAt, m, fewest[m], true);
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) lines.emplace_back(lineText((*it)->from, (*it)->to));
}

}  // namespace detail

inline std::vector<std::string> breakLines(std::string_view text, int maxWidth, const WidthFunction& width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        const std::string_view paragraph = text.substr(start, nl == std::string_view::npos ? text.npos : nl - start);
        if (maxWidth > 0)
            detail::breakParagraph(paragraph, maxWidth, width, lines);
        else
            lines.emplace_back(paragraph);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace texttest::reference
