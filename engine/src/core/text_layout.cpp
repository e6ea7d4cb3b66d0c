#include "engine/text_layout.h"

#include <algorithm>
#include <limits>

namespace engine::text {

std::vector<CodePoint> decode(std::string_view text) {
    std::vector<CodePoint> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    auto continuation = [&](std::size_t at) { return at < n && (s[at] & 0xC0) == 0x80; };
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        std::uint32_t code = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            code = c;
        } else if ((c >> 5) == 0x6 && continuation(i + 1)) {
            code = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            len = 2;
        } else if ((c >> 4) == 0xE && continuation(i + 1) && continuation(i + 2)) {
            code = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            len = 3;
        } else if ((c >> 3) == 0x1E && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
            code = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            len = 4;
        }
        out.push_back({code, i, i + len});
        i += len;
    }
    return out;
}

std::vector<std::uint32_t> decodeCodes(std::string_view text) {
    std::vector<std::uint32_t> out;
    for (const CodePoint& cp : decode(text)) out.push_back(cp.code);
    return out;
}

bool isSpace(std::uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

bool isCjk(std::uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||   // radicals, CJK punctuation, kana, ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||   // hangul
           (c >= 0xF900 && c <= 0xFAFF) ||   // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||   // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||   // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);
}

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

bool mayBreakBetween(std::uint32_t before, std::uint32_t after) {
    if (isSpace(after)) return false;  // spaces stay at the end of the line they follow
    if (isClosing(after) || isOpening(before)) return false;
    if (isSpace(before)) return true;
    return isCjk(before) || isCjk(after);
}

bool isLoneCjkLine(std::string_view line) {
    int letters = 0;
    bool cjk = false;
    for (const CodePoint& cp : decode(line)) {
        if (isSpace(cp.code) || isClosing(cp.code) || isOpening(cp.code)) continue;
        ++letters;
        cjk = isCjk(cp.code);
    }
    return letters == 1 && cjk;
}

namespace {

/// A piece that stays on one line: bytes [begin, contentEnd), without the spaces after it.
struct Segment {
    std::size_t begin, contentEnd;
};

/// The pieces of a paragraph between the places where it may break; a word
/// too wide for any line is cut between its characters too, keeping closing
/// marks with what they close and opening ones with what they open.
std::vector<Segment> segmentsOf(std::string_view text, const std::vector<CodePoint>& cps, int maxWidth,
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

constexpr long long kNone = std::numeric_limits<long long>::max();

/// Lines [i, j) of the segments, with their widths.
struct Span {
    std::size_t from, to;
    int width;
    bool lone;
};

/// The break with exactly `count` lines whose longest line is shortest, then
/// whose squared widths add up least; lone lines only if `allowLone`.
/// Returns the spans from the last line to the first, or nothing.
std::vector<const Span*> bestBreak(const std::vector<std::vector<Span>>& endingAt, std::size_t segments,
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

void breakParagraph(std::string_view text, int maxWidth, const WidthFunction& width, std::vector<std::string>& lines) {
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

}  // namespace

std::vector<std::string> breakLines(std::string_view text, int maxWidth, const WidthFunction& width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        const std::string_view paragraph = text.substr(start, nl == std::string_view::npos ? text.npos : nl - start);
        if (maxWidth > 0)
            breakParagraph(paragraph, maxWidth, width, lines);
        else
            lines.emplace_back(paragraph);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

Block layBlock(std::string_view text, int size, int boxWidth, int boxHeight, const Metrics& metrics) {
    Block out;
    out.size = size;
    if (metrics.lineSkip <= 0 || !metrics.width) {
        out.fits = false;
        return out;
    }
    out.lines = breakLines(text, boxWidth, metrics.width);
    out.height = metrics.lineHeight + metrics.lineSkip * static_cast<int>(out.lines.size() - 1);
    for (const std::string& line : out.lines) out.width = std::max(out.width, metrics.width(line));
    if (boxWidth > 0 && out.width > boxWidth) out.fits = false;
    if (boxHeight > 0 && out.height > boxHeight) out.fits = false;
    return out;
}

Block fitBlock(std::string_view text, int size, int minSize, int boxWidth, int boxHeight,
               const std::function<Metrics(int)>& metricsAt) {
    Block last;
    for (int s = size; s >= std::min(size, minSize); --s) {
        const Metrics metrics = metricsAt(s);
        last = layBlock(text, s, boxWidth, boxHeight, metrics);
        if (last.fits || metrics.lineSkip <= 0) return last;
    }
    return last;
}

}  // namespace engine::text
