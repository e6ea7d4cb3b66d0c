// Line breaking without fonts: the rules that make lines read well, on a
// width where a Latin letter is 10 pixels, a space 5 and a CJK character 20.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/text_layout.h"
#include "text_layout_reference.h"
#include "text_rules.h"

using namespace engine::text;

namespace {

int fakeWidth(std::string_view piece) {
    int w = 0;
    for (const CodePoint& cp : decode(piece)) w += isSpace(cp.code) && cp.code < 0x80 ? 5 : isCjk(cp.code) ? 20 : 10;
    return w;
}

using Lines = std::vector<std::string>;

TEST(TextLayoutTest, LinesAreAsEvenAsTheWidthAllows) {
    struct Case {
        const char* text;
        int width;
        Lines expected;
    };
    const Case cases[] = {
        // Filling greedily would leave "ddd" alone on the second line.
        {"aaa bbb ccc ddd", 115, {"aaa bbb", "ccc ddd"}},
        {"Great, you have won! Next level is more fun!", 250, {"Great, you have won!", "Next level is more fun!"}},
        // Filling greedily would leave "颗。" alone on the second line; on a tie
        // the first line is the longer.
        {"输了！只吃了11颗糖，不够12颗。", 270, {"输了！只吃了11颗", "糖，不够12颗。"}},
        // One line when it fits; the box does not spread it.
        {"Start", 250, {"Start"}},
        {"开始", 250, {"开始"}},
        // Newlines always break, and an empty paragraph is an empty line.
        {"one\n\ntwo", 250, {"one", "", "two"}},
    };
    for (const Case& c : cases) {
        const Lines lines = breakLines(c.text, c.width, fakeWidth);
        EXPECT_EQ(lines, c.expected) << c.text;
    }
}

TEST(TextLayoutTest, EveryBreakKeepsTheRulesAndIsTheMostEven) {
    const char* texts[] = {
        "Great, you have won all the levels!",
        "Lost！Only eat 11 candies, less than 18.",
        "Lost！Haven't run 210km.",
        "太棒了，赢了所有关卡了！再玩一回吧！",
        "输了！一颗糖也没吃到。",
        "他说：“好的（对）”，然后走了。",
        "a (b) c [d] e",
    };
    for (const char* text : texts)
        // From six ideographs a line (narrower boxes force lone ones here).
        for (int width = 120; width <= 400; width += 13) {
            const Lines lines = breakLines(text, width, fakeWidth);
            for (const std::string& fault : texttest::lineFaults(text, lines, width, fakeWidth))
                ADD_FAILURE() << text << " in " << width << ": " << fault;
            int longest = 0;
            for (const std::string& line : lines) longest = std::max(longest, fakeWidth(line));
            const int best = texttest::bestLongestLine(text, width, fakeWidth);
            if (best >= 0) {
                EXPECT_EQ(longest, best) << text << " in " << width;
            }
        }
}

/// Widths that do not simply add up, as a font's do not: each letter its own
/// advance, each neighbouring pair a kerning of -2 to +2 pixels, and 3
/// pixels of bearing at the ends of every piece measured.
int kernedWidth(std::string_view piece) {
    const std::vector<std::uint32_t> codes = decodeCodes(piece);
    if (codes.empty()) return 0;
    int w = 3;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::uint32_t c = codes[i];
        w += isSpace(c) ? 4 : isCjk(c) ? 19 : 6 + static_cast<int>(c % 7);
        if (i > 0) w += static_cast<int>((codes[i - 1] * 31 + c) % 5) - 2;
    }
    return w;
}

/// Widths that round a fractional advance over the whole piece.
int roundedWidth(std::string_view piece) { return (fakeWidth(piece) * 7 + 5) / 8; }

/// A text of `tokens` random words, ideographs, numbers, spaces and marks
/// that may not start or end a line.
std::string randomText(std::mt19937& random, int tokens, bool cjkOnly) {
    static const char* const kTokens[] = {
        "a", "go", "candy", "level", "Supercalifragilistic", "12", "210km", "Lost！", "糖", "果", "太", "棒", "了",
        "赢", "关", "卡", "，", "。", "！", "、", "：", "（", "）", "“", "”", "「", "」", " ", "  ", "(", ")", ".", ",",
    };
    static const char* const kIdeographs[] = {"糖", "果", "太", "棒", "了", "赢", "关", "卡", "，", "。"};
    std::string text;
    for (int t = 0; t < tokens; ++t) {
        if (cjkOnly) {
            text += kIdeographs[random() % std::size(kIdeographs)];
        } else {
            text += kTokens[random() % std::size(kTokens)];
            if (random() % 3 == 0) text += ' ';
        }
    }
    return text;
}

TEST(TextLayoutTest, BreaksLineForLineAsTheExhaustiveSearchDid) {
    // Texts of every kind from one piece to hundreds, in boxes from one
    // character wide to wider than the text: the layout gives the very lines
    // the exhaustive search gives. Long texts in wide boxes sum their lines
    // from their pieces, exact for widths that add up or kern; widths that
    // round are compared where every line is measured whole (short texts,
    // and long ones in narrow boxes).
    std::mt19937 random(20240611);
    struct Width {
        const char* name;
        WidthFunction width;
        int longestText;  // tokens
        int widestBox;    // pixels; 0: up to wider than the text
    };
    const Width widths[] = {{"adding up", fakeWidth, 250, 0}, {"kerned", kernedWidth, 250, 0},
                            {"rounded", roundedWidth, 30, 0}, {"rounded, narrow", roundedWidth, 250, 160}};
    for (const Width& w : widths)
        for (int tokens : {1, 2, 3, 5, 8, 13, 21, 30, 60, 120, 250}) {
            if (tokens > w.longestText) continue;
            for (bool cjkOnly : {false, true}) {
                const std::string text = randomText(random, tokens, cjkOnly);
                const int whole = w.widestBox ? w.widestBox : w.width(text) * 5 / 4 + 30;
                for (int box = 15; box < whole; box = box * 3 / 2 + 7) {
                    const Lines expected = texttest::reference::breakLines(text, box, w.width);
                    const Lines lines = breakLines(text, box, w.width);
                    ASSERT_EQ(lines, expected) << w.name << " widths, box " << box << ": " << text;
                }
            }
        }
}

TEST(TextLayoutTest, AWordWiderThanTheBoxBreaksBetweenItsLetters) {
    const Lines lines = breakLines("go Supercalifragilistic!", 80, fakeWidth);
    EXPECT_GE(lines.size(), 3u);
    for (const std::string& fault : texttest::lineFaults("go Supercalifragilistic!", lines, 80, fakeWidth))
        ADD_FAILURE() << fault;
    // Leading spaces stay with the first letters; no line is left empty.
    const Lines indented = breakLines("  Supercalifragilistic", 80, fakeWidth);
    for (const std::string& line : indented) EXPECT_FALSE(line.empty());
    EXPECT_EQ(indented.front().rfind("  S", 0), 0u) << indented.front();
    // A character wider than the box still gets a line of its own.
    EXPECT_EQ(breakLines("糖果", 15, fakeWidth), (Lines{"糖", "果"}));
}

TEST(TextLayoutTest, BreakPlacesAndLoneLines) {
    EXPECT_TRUE(mayBreakBetween(' ', 'a'));
    EXPECT_FALSE(mayBreakBetween('a', ' '));
    EXPECT_FALSE(mayBreakBetween('a', 'b'));
    EXPECT_TRUE(mayBreakBetween(0x7CD6, 0x679C));   // 糖果
    EXPECT_FALSE(mayBreakBetween(0x7CD6, 0xFF01));  // 糖！
    EXPECT_FALSE(mayBreakBetween(0xFF08, 0x7CD6));  // （糖
    EXPECT_TRUE(mayBreakBetween(0xFF01, 'O'));      // ！Only
    EXPECT_TRUE(isLoneCjkLine("颗。"));
    EXPECT_TRUE(isLoneCjkLine("糖"));
    EXPECT_FALSE(isLoneCjkLine("糖果"));
    EXPECT_FALSE(isLoneCjkLine("a"));
    EXPECT_FALSE(isLoneCjkLine("12颗"));
    // Malformed bytes decode to one replacement character each.
    EXPECT_EQ(decodeCodes("a\xE7\xB3z"), (std::vector<std::uint32_t>{'a', 0xFFFD, 0xFFFD, 'z'}));
}

TEST(TextLayoutTest, ShrinkToFitTakesTheLargestSizeThatFits) {
    // At size s a Latin letter is s/2 pixels wide and a line s pixels high, 1.2 s apart.
    auto metricsAt = [](int size) {
        Metrics m;
        m.lineSkip = size * 6 / 5;
        m.lineHeight = size;
        m.width = [size](std::string_view piece) { return static_cast<int>(piece.size()) * size / 2; };
        return m;
    };
    const std::string text = "Great, you have won! Next level is more fun!";  // 44 letters
    for (const auto& [boxW, boxH] : {std::pair{258, 58}, std::pair{516, 116}, std::pair{120, 200}, std::pair{600, 30}}) {
        const Block block = fitBlock(text, 40, 4, boxW, boxH, metricsAt);
        EXPECT_TRUE(block.fits) << boxW << " x " << boxH;
        EXPECT_LE(block.width, boxW);
        EXPECT_LE(block.height, boxH);
        if (block.size < 40) {
            EXPECT_FALSE(layBlock(text, block.size + 1, boxW, boxH, metricsAt(block.size + 1)).fits)
                << "shrunk more than needed in " << boxW << " x " << boxH;
        }
    }
    // Nothing fits: the smallest size, said so; no font: nothing at all.
    EXPECT_FALSE(fitBlock(text, 40, 4, 10, 10, metricsAt).fits);
    EXPECT_EQ(fitBlock(text, 40, 4, 10, 10, metricsAt).size, 4);
    const Block none = fitBlock(text, 40, 4, 258, 58, [](int) { return Metrics(); });
    EXPECT_FALSE(none.fits);
    EXPECT_TRUE(none.lines.empty());
}

}  // namespace
