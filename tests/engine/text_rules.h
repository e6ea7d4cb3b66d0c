#pragma once
// What makes line breaks read well, checked from the outside: the lines keep
// the text, none is wider than the box, none starts with closing punctuation
// or ends with opening punctuation, none is one lone CJK character, and the
// longest line is as short as any break into as few lines allows (found by
// trying every break, not by the layout's own search).

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/text_layout.h"

namespace texttest {

/// The text without the spaces at which it was broken.
inline std::string withoutBreakSpaces(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n') out += c;
    return out;
}

/// Everything wrong with `lines` as a break of one paragraph `text` within
/// `maxWidth`; empty when they read well.
inline std::vector<std::string> lineFaults(const std::string& text, const std::vector<std::string>& lines,
                                           int maxWidth, const engine::text::WidthFunction& width) {
    using namespace engine::text;
    std::vector<std::string> faults;
    std::string joined;
    for (const std::string& line : lines) joined += line;
    if (withoutBreakSpaces(joined) != withoutBreakSpaces(text)) faults.push_back("the lines lost or changed text");
    for (const std::string& line : lines) {
        const std::vector<CodePoint> cps = decode(line);
        if (cps.empty()) continue;
        if (width(line) > maxWidth) faults.push_back("\"" + line + "\" is wider than the box");
        if (isClosing(cps.front().code)) faults.push_back("\"" + line + "\" starts with closing punctuation");
        if (isOpening(cps.back().code)) faults.push_back("\"" + line + "\" ends with opening punctuation");
        if (lines.size() > 1 && isLoneCjkLine(line)) faults.push_back("\"" + line + "\" is a lone character");
    }
    return faults;
}

/// The places (code point indices) where `text` may break.
inline std::vector<std::size_t> breakPlaces(const std::string& text) {
    using namespace engine::text;
    const std::vector<CodePoint> cps = decode(text);
    std::vector<std::size_t> places;
    for (std::size_t k = 1; k < cps.size(); ++k)
        if (mayBreakBetween(cps[k - 1].code, cps[k].code)) places.push_back(k);
    return places;
}

/// The width of the longest line of the best break of `text` into the fewest
/// lines within `maxWidth`, lines of one lone character avoided, found by
/// trying every subset of break places (keep texts to about 20 places).
/// -1 when no break fits.
inline int bestLongestLine(const std::string& text, int maxWidth, const engine::text::WidthFunction& width) {
    using namespace engine::text;
    const std::vector<CodePoint> cps = decode(text);
    const std::vector<std::size_t> places = breakPlaces(text);
    auto trimmed = [&](std::size_t from, std::size_t to) {
        while (to > from && isSpace(cps[to - 1].code)) --to;
        return from == to ? std::string() : text.substr(cps[from].begin, cps[to - 1].end - cps[from].begin);
    };
    std::size_t fewest = places.size() + 2;
    int best = -1;
    const std::size_t subsets = std::size_t{1} << places.size();
    for (std::size_t mask = 0; mask < subsets; ++mask) {
        std::vector<std::string> lines;
        std::size_t from = 0;
        for (std::size_t b = 0; b < places.size(); ++b)
            if (mask & (std::size_t{1} << b)) {
                lines.push_back(trimmed(from, places[b]));
                from = places[b];
            }
        lines.push_back(trimmed(from, cps.size()));
        int longest = 0;
        bool ok = true;
        for (const std::string& line : lines) {
            longest = std::max(longest, width(line));
            ok = ok && !(lines.size() > 1 && isLoneCjkLine(line));
        }
        if (!ok || longest > maxWidth || lines.size() > fewest) continue;
        if (lines.size() < fewest || longest < best) best = longest;
        fewest = lines.size();
    }
    return best;
}

}  // namespace texttest
