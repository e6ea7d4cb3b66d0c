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

// --- breaking a paragraph ----------------------------------------------------------
//
// The rules: the fewest lines the width allows; among those the break whose
// longest line is shortest; among those the one whose lines are most even
// (the least sum of squared widths), the earlier lines the longer on a tie;
// no line of one lone CJK character when any break with as few lines
// avoids it. Positions 0..m lie between the paragraph's m pieces; a line
// [i, j) holds pieces i to j - 1.
//
// Searched naively, every pair of positions is a line to measure and a
// table of lines x positions is filled: cubic time and quadratic memory in
// the paragraph's length. Here the work is near linear:
//  - widths of long paragraphs come from their pieces (see LineWidths);
//  - how far a line from i may reach only grows with i, so the lines that
//    may end at j start in one window [first(j), j - 1];
//  - the fewest lines that reach each position, within a longest-line
//    limit, is a sliding minimum over that window (split in three by the
//    letters a line would hold, so that lone lines can be left out); the
//    shortest limit that still allows the fewest lines is found by halving
//    the range of widths;
//  - with that limit, a position that lies on a best break is reached by
//    exactly its fewest lines (otherwise a break with fewer lines would
//    exist), so the evenest break is found layer by layer (the positions
//    one line reaches, two lines reach, ...), each layer from the one
//    before; and since the squared width of a line from i to j, w = X[j] -
//    Y[i], has the Monge property, the best start for the layer's
//    positions moves only forwards, which divide and conquer uses (small
//    layers are simply scanned).

constexpr long long kNone = std::numeric_limits<long long>::max();
constexpr int kUnreached = std::numeric_limits<int>::max();

/// A paragraph whose possible lines hold at most this much text, all
/// together, has every one of them measured whole, which is exact whatever
/// the font does across a space (kerning, advances that round): the game's
/// texts (a few hundred bytes of lines each), and any text in a narrow box.
/// A long paragraph in a wide box would need quadratically many bytes
/// measured, so its lines are summed from their pieces and the joins
/// between neighbours instead (below).
constexpr std::size_t kMeasuredWholeBytes = 256 * 1024;

/// Layers whose rows x columns are at most this are scanned whole (every
/// layer of the game's texts is).
constexpr std::size_t kScannedWhole = 4096;

/// Widths of the lines that a paragraph's pieces can make, and how far a
/// line from each piece may reach within the box.
class LineWidths {
public:
    LineWidths(std::string_view text, const std::vector<Segment>& segs, int maxWidth, const WidthFunction& width)
        : _last(segs.size()) {
        const std::size_t m = segs.size();
        auto lineText = [&](std::size_t i, std::size_t j) {
            return text.substr(segs[i].begin, segs[j - 1].contentEnd - segs[i].begin);
        };
        // Each piece alone and each pair of neighbours, with what lies
        // between them, is measured once; a line is the sum of its pieces
        // and of what each join adds (the space, any kerning). Exact for
        // widths that add up (and with kerning), within a pixel or so of a
        // whole shaped line otherwise; the lines chosen are measured whole.
        // w(i, j) = X[j] - Y[i]: X[j] = P[j] + J[j - 1], Y[i] = P[i] + J[i],
        // with P the sums of the pieces and J those of the joins.
        std::vector<long long> piece(m), join(m, 0);
        for (std::size_t s = 0; s < m; ++s) piece[s] = width(lineText(s, s + 1));
        for (std::size_t s = 0; s + 1 < m; ++s) join[s] = width(lineText(s, s + 2)) - piece[s] - piece[s + 1];
        std::vector<long long> P(m + 1, 0), J(m + 1, 0);
        for (std::size_t s = 0; s < m; ++s) {
            P[s + 1] = P[s] + piece[s];
            J[s + 1] = J[s] + join[s];
        }
        _x.assign(m + 1, 0);
        _y.assign(m + 1, 0);
        for (std::size_t j = 1; j <= m; ++j) _x[j] = P[j] + J[j - 1];
        for (std::size_t i = 0; i < m; ++i) _y[i] = P[i] + J[i];
        // How far a line reaches only grows with where it starts: one sweep.
        std::size_t j = 1;
        for (std::size_t i = 0; i < m; ++i) {
            j = std::max(j, i + 1);
            while (j > i + 1 && (*this)(i, j) > maxWidth) --j;  // widths that do not add up
            while (j < m && (*this)(i, j + 1) <= maxWidth) ++j;
            _last[i] = j;
        }

        // The bytes that measuring every line whole would take: the lines
        // from i end at the pieces i .. last(i), and one more is measured to
        // find it too wide. Sums of the pieces' ends make each start O(1).
        std::vector<std::size_t> ends(m + 1, 0);
        for (std::size_t s = 0; s < m; ++s) ends[s + 1] = ends[s] + segs[s].contentEnd;
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < m && bytes <= kMeasuredWholeBytes; ++i) {
            const std::size_t to = std::min(m, _last[i] + 1);
            bytes += ends[to] - ends[i] - (to - i) * segs[i].begin;
        }
        if (bytes > kMeasuredWholeBytes) return;

        // Every line from i up to the first that is too wide (a single piece
        // is a line even when it is wider than the box).
        _whole = true;
        _table.resize(m);
        for (std::size_t i = 0; i < m; ++i) {
            for (std::size_t j = i + 1; j <= m; ++j) {
                const int w = width(lineText(i, j));
                if (w > maxWidth && j > i + 1) break;
                _table[i].push_back(w);
            }
            _last[i] = i + _table[i].size();
        }
    }

    /// Line [i, j), i < j <= last(i).
    long long operator()(std::size_t i, std::size_t j) const {
        return _whole ? _table[i][j - i - 1] : _x[j] - _y[i];
    }
    /// The end of the longest line from piece i within the box (at least i + 1).
    std::size_t last(std::size_t i) const { return _last[i]; }

private:
    bool _whole = false;
    std::vector<std::vector<int>> _table;  // measured whole: [i][j - i - 1]
    std::vector<long long> _x, _y;         // summed
    std::vector<std::size_t> _last;
};

/// Which lines would be one lone CJK character: a line holds one letter
/// (isLoneCjkLine's count) when the letters of its pieces add up to one.
class LoneLines {
public:
    LoneLines(std::string_view text, const std::vector<Segment>& segs)
        : _letters(segs.size() + 1, 0), _cjk(segs.size() + 1, false) {
        for (std::size_t s = 0; s < segs.size(); ++s) {
            int letters = 0;
            bool cjk = false;
            for (const CodePoint& cp : decode(text.substr(segs[s].begin, segs[s].contentEnd - segs[s].begin))) {
                if (isSpace(cp.code) || isClosing(cp.code) || isOpening(cp.code)) continue;
                ++letters;
                cjk = isCjk(cp.code);
            }
            _letters[s + 1] = _letters[s] + letters;
            // Whether the last letter before position s + 1 is a CJK one.
            _cjk[s + 1] = letters > 0 ? cjk : _cjk[s];
        }
    }
    /// Letters of the pieces before position p.
    int lettersBefore(std::size_t p) const { return _letters[p]; }
    /// Whether a line of one letter that ends at position j is a lone CJK character.
    bool cjkBefore(std::size_t j) const { return _cjk[j]; }
    bool lone(std::size_t i, std::size_t j) const { return _letters[j] - _letters[i] == 1 && _cjk[j]; }

private:
    std::vector<int> _letters;  // of pieces [0, p)
    std::vector<bool> _cjk;
};

/// The least value in a window of positions that only moves forwards: each
/// position comes in once at the back and goes once at the front.
class SlidingMin {
public:
    void clear() {
        _items.clear();
        _head = 0;
    }
    void push(std::size_t at, int value) {
        while (_items.size() > _head && _items.back().second >= value) _items.pop_back();
        _items.emplace_back(at, value);
    }
    void dropBefore(std::size_t at) {
        while (_head < _items.size() && _items[_head].first < at) ++_head;
    }
    int least() const { return _head < _items.size() ? _items[_head].second : kUnreached; }

private:
    std::vector<std::pair<std::size_t, int>> _items;
    std::size_t _head = 0;
};

class ParagraphBreaker {
public:
    ParagraphBreaker(const LineWidths& widths, const LoneLines& lone, std::size_t pieces, int maxWidth)
        : _w(widths), _lone(lone), _m(pieces), _maxWidth(maxWidth) {}

    /// The best break, as the ends of its lines in order.
    std::vector<std::size_t> best() {
        long long widestPiece = 0;
        for (std::size_t s = 0; s < _m; ++s) widestPiece = std::max(widestPiece, _w(s, s + 1));
        // Every line holds a piece and is at least as wide; only a piece
        // alone may be wider than the box.
        const long long hi = std::max<long long>(_maxWidth, widestPiece);
        const int fewest = reach(hi, true)[_m];
        const bool allowLone = reach(hi, false)[_m] > fewest;
        long long lo = widestPiece, top = hi;
        while (lo < top) {
            const long long mid = lo + (top - lo) / 2;
            if (reach(mid, allowLone)[_m] <= fewest)
                top = mid;
            else
                lo = mid + 1;
        }
        const std::vector<int> layer = reach(lo, allowLone);
        return evenest(layer, fewest);
    }

private:
    /// For every position, the fewest lines that reach it with no line wider
    /// than `limit` (nor than the box, but for a piece alone), and no lone
    /// line unless `allowLone`. Leaves the window of each position's line
    /// starts in _first and each start's reach in _far.
    std::vector<int> reach(long long limit, bool allowLone) {
        _allowLone = allowLone;
        _far.assign(_m, 0);
        std::size_t j = 0;
        for (std::size_t i = 0; i < _m; ++i) {
            j = std::min(std::max(j, i), _w.last(i));
            while (j > i && _w(i, j) > limit) --j;
            while (j < _w.last(i) && _w(i, j + 1) <= limit) ++j;
            _far[i] = j;  // i: not even piece i alone fits the limit
        }
        // The starts of the lines that end at `end` lie in [first, end); by
        // the letters a line from them would hold they fall into three
        // windows that all move forwards: two letters or more [first, one),
        // exactly one [one, none), none at all [none, end). The one-letter
        // lines are left out where that letter is a CJK one and lone lines
        // are not allowed.
        _first.assign(_m + 1, 0);
        std::vector<int> lines(_m + 1, kUnreached);
        lines[0] = 0;
        for (SlidingMin* w : {&_many, &_one, &_none}) w->clear();
        std::size_t first = 0, one = 0, none = 0;
        for (std::size_t end = 1; end <= _m; ++end) {
            while (first < end && _far[first] < end) ++first;
            _first[end] = first;
            const int letters = _lone.lettersBefore(end);
            _none.push(end - 1, lines[end - 1]);
            for (; none < end && _lone.lettersBefore(none) < letters; ++none) _one.push(none, lines[none]);
            for (; one < end && _lone.lettersBefore(one) < letters - 1; ++one) _many.push(one, lines[one]);
            _many.dropBefore(first);
            _one.dropBefore(std::max(first, one));
            _none.dropBefore(std::max(first, none));
            int best = std::min(_many.least(), _none.least());
            if (allowLone || !_lone.cjkBefore(end)) best = std::min(best, _one.least());
            if (best != kUnreached) lines[end] = best + 1;
        }
        return lines;
    }

    /// Whether line [i, j) may be part of a break within the last limit.
    bool allowed(std::size_t i, std::size_t j) const {
        return i < j && j <= _far[i] && (_allowLone || !_lone.lone(i, j));
    }

    /// Among the breaks with `lines` lines within the last limit, the one
    /// whose squared widths add up least; on a tie the one whose later lines
    /// are shorter.
    std::vector<std::size_t> evenest(const std::vector<int>& layer, int lines) {
        std::vector<std::vector<std::size_t>> byLayer(static_cast<std::size_t>(lines) + 1);
        for (std::size_t p = 0; p <= _m; ++p)
            if (layer[p] <= lines) byLayer[static_cast<std::size_t>(layer[p])].push_back(p);
        _squares.assign(_m + 1, kNone);
        _via.assign(_m + 1, 0);
        _squares[0] = 0;
        for (int k = 1; k <= lines; ++k) {
            std::vector<std::size_t> cols;
            for (std::size_t p : byLayer[static_cast<std::size_t>(k - 1)])
                if (_squares[p] != kNone) cols.push_back(p);
            solveLayer(byLayer[static_cast<std::size_t>(k)], cols);
        }
        std::vector<std::size_t> ends;
        for (std::size_t j = _m; j > 0; j = _via[j]) ends.push_back(j);
        std::reverse(ends.begin(), ends.end());
        return ends;
    }

    long long cost(std::size_t i, std::size_t j) const {
        const long long w = _w(i, j);
        return _squares[i] + w * w;
    }

    /// The best start among cols[from..to] for row j; false when none is allowed.
    bool scan(std::size_t j, const std::vector<std::size_t>& cols, std::size_t from, std::size_t to,
              std::size_t& chosen) const {
        long long least = kNone;
        bool found = false;
        for (std::size_t c = from; c <= to && c < cols.size(); ++c) {
            if (!allowed(cols[c], j)) continue;
            const long long v = cost(cols[c], j);
            if (v <= least) {  // on a tie the later start: the earlier lines are the longer
                least = v;
                chosen = c;
                found = true;
            }
        }
        return found;
    }

    void solveLayer(const std::vector<std::size_t>& rows, const std::vector<std::size_t>& cols) {
        if (rows.empty() || cols.empty()) return;
        // The columns that may start a line ending at each row.
        std::vector<std::size_t> lo(rows.size()), hi(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            lo[r] = static_cast<std::size_t>(std::lower_bound(cols.begin(), cols.end(), _first[rows[r]]) - cols.begin());
            const std::size_t below = static_cast<std::size_t>(std::lower_bound(cols.begin(), cols.end(), rows[r]) - cols.begin());
            hi[r] = below;  // one past
        }
        auto settle = [&](std::size_t r, std::size_t c) {
            _squares[rows[r]] = cost(cols[c], rows[r]);
            _via[rows[r]] = cols[c];
        };
        if (rows.size() * cols.size() <= kScannedWhole) {
            for (std::size_t r = 0; r < rows.size(); ++r) {
                std::size_t c = 0;
                if (lo[r] < hi[r] && scan(rows[r], cols, lo[r], hi[r] - 1, c)) settle(r, c);
            }
            return;
        }
        // Divide and conquer: row r's best column lies between those of its neighbours.
        struct Task {
            std::size_t rFrom, rTo, cFrom, cTo;  // rows [rFrom, rTo), columns [cFrom, cTo]
        };
        std::vector<Task> tasks{{0, rows.size(), 0, cols.size() - 1}};
        while (!tasks.empty()) {
            const Task t = tasks.back();
            tasks.pop_back();
            if (t.rFrom >= t.rTo) continue;
            const std::size_t r = t.rFrom + (t.rTo - t.rFrom) / 2;
            const std::size_t from = std::max(t.cFrom, lo[r]);
            const std::size_t to = std::min(t.cTo + 1, hi[r]);
            std::size_t c = 0;
            bool found = from < to && scan(rows[r], cols, from, to - 1, c);
            // Widths that do not quite add up can move the best start out of
            // its neighbours' range: look at the whole window then.
            if (!found && lo[r] < hi[r]) found = scan(rows[r], cols, lo[r], hi[r] - 1, c);
            if (found) settle(r, c);
            tasks.push_back({t.rFrom, r, t.cFrom, found ? c : t.cTo});
            tasks.push_back({r + 1, t.rTo, found ? c : t.cFrom, t.cTo});
        }
    }

    const LineWidths& _w;
    const LoneLines& _lone;
    std::size_t _m;
    int _maxWidth;
    bool _allowLone = false;
    std::vector<std::size_t> _far, _first;
    SlidingMin _many, _one, _none;
    std::vector<long long> _squares;
    std::vector<std::size_t> _via;
};

void breakParagraph(std::string_view text, int maxWidth, const WidthFunction& width, std::vector<std::string>& lines) {
    const std::vector<CodePoint> cps = decode(text);
    if (cps.empty()) {
        lines.emplace_back();
        return;
    }
    const std::vector<Segment> segs = segmentsOf(text, cps, maxWidth, width);
    const LineWidths widths(text, segs, maxWidth, width);
    const LoneLines lone(text, segs);
    ParagraphBreaker breaker(widths, lone, segs.size(), maxWidth);
    std::size_t from = 0;
    for (std::size_t to : breaker.best()) {
        lines.emplace_back(text.substr(segs[from].begin, segs[to - 1].contentEnd - segs[from].begin));
        from = to;
    }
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
