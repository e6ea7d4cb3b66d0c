// Labels: the font that covers the text, real glyphs in English and Chinese,
// wrapping, shrink-to-fit in a box, alignment, measuring and the picture cache.
#include <algorithm>
#include <sstream>

#include "desktop_support.h"
#include "sdl_renderer.h"
#include "text.h"

using namespace engine;
using namespace desktoptest;
using engine::sdl::FontLibrary;

namespace {

/// Lit pixels (any channel above a threshold) in a rectangle of the frame.
struct Coverage {
    int count = 0;
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    double sumX = 0;
};

Coverage coverage(const desktop::OffscreenView& view, int x0, int y0, int x1, int y1) {
    Coverage c;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Color4B p = view.pixelAt(x, y);
            if (std::max({p.r, p.g, p.b}) > 96) {
                ++c.count;
                c.minX = std::min(c.minX, x);
                c.maxX = std::max(c.maxX, x);
                c.minY = std::min(c.minY, y);
                c.maxY = std::max(c.maxY, y);
                c.sumX += x;
            }
        }
    return c;
}

std::string joinWords(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += (out.empty() ? "" : " ") + line;
    return out;
}

class TextTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // 384 x 682 design points on 768 x 1364 pixels: two pixels a point.
        useOffscreen(Size(768, 1364), Size(384, 682));
        _scene = Scene::create();
        SceneController::instance().runWithScene(_scene);
    }
    Label* addLabel(const std::string& text, float size, Size box, Vec2 at) {
        Label* label = Label::createWithSystemFont(text, size, box);
        label->setPosition(at);
        _scene->addChild(label);
        return label;
    }
    sdl::SdlRenderer& renderer() { return *dynamic_cast<sdl::SdlRenderer*>(_view->getRenderer()); }
    Scene* _scene = nullptr;
};

TEST_F(TextTest, ATextIsDrawnInRunsOfTheFirstFaceThatHasTheirGlyphs) {
    struct Run {
        const char* text;
        const char* file;  // a part of the face's file name
    };
    struct Case {
        const char* text;
        std::vector<Run> runs;
    };
    const char* latin = "DejaVuSansCondensed";
    const char* cjk = "wqy-microhei";
    const Case cases[] = {
        {"Start", {{"Start", latin}}},
        {"Great, you have won! Next level is more fun!", {{"Great, you have won! Next level is more fun!", latin}}},
        {"开始", {{"开始", cjk}}},
        // Only the full-width mark comes from the CJK face.
        {"Lost！Only eat 11 candies, less than 12.", {{"Lost", latin}, {"！", cjk}, {"Only eat 11 candies, less than 12.", latin}}},
        {"Lost！Only eat 1 candy, less than 18.", {{"Lost", latin}, {"！", cjk}, {"Only eat 1 candy, less than 18.", latin}}},
        {"Lost！You don't eat any candy.", {{"Lost", latin}, {"！", cjk}, {"You don't eat any candy.", latin}}},
        {"Lost！Haven't run 150km.", {{"Lost", latin}, {"！", cjk}, {"Haven't run 150km.", latin}}},
        // Digits among ideographs are the Latin face's.
        {"输了！只吃了11颗糖", {{"输了！只吃了", cjk}, {"11", latin}, {"颗糖", cjk}}},
    };
    FontLibrary& fonts = FontLibrary::instance();
    for (const Case& c : cases) {
        const std::string text = c.text;
        const std::vector<sdl::TextRun> runs = fonts.runs(text);
        ASSERT_EQ(runs.size(), c.runs.size()) << text;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const std::string piece = text.substr(runs[i].begin, runs[i].end - runs[i].begin);
            const sdl::FontFace face = fonts.face(runs[i].face);
            EXPECT_EQ(piece, c.runs[i].text) << text;
            EXPECT_NE(face.file.find(c.runs[i].file), std::string::npos) << piece << " in " << face.file;
            TTF_Font* font = fonts.font(runs[i].face, 30);
            ASSERT_NE(font, nullptr) << face.file;
            for (std::uint32_t ch : sdl::decodeUtf8(piece))
                EXPECT_TRUE(TTF_GlyphIsProvided32(font, ch)) << piece << ": U+" << std::hex << ch << " in " << face.file;
        }
    }

    // Measured on the runs together: as wide as its runs side by side, not
    // as the whole text in one face.
    const std::string mixed = "Lost！Only eat 11 candies, less than 12.";
    const std::vector<sdl::TextRun> runs = fonts.runs(mixed);
    int wholeInCjk = 0, sideBySide = 0;
    TTF_SizeUTF8(fonts.font(runs[1].face, 25), mixed.c_str(), &wholeInCjk, nullptr);
    for (const sdl::TextRun& run : runs)
        sideBySide += fonts.width(mixed.substr(run.begin, run.end - run.begin), 25);
    const sdl::TextLayout line = fonts.layout(mixed, 25, 0, 0);
    EXPECT_EQ(line.width, sideBySide);
    EXPECT_NE(line.width, wholeInCjk);
    // The line is as tall as its tallest face, its baseline shared.
    TTF_Font* latinFont = fonts.font(runs[0].face, 25);
    TTF_Font* cjkFont = fonts.font(runs[1].face, 25);
    EXPECT_EQ(line.ascent, std::max(TTF_FontAscent(latinFont), TTF_FontAscent(cjkFont)));
    EXPECT_GE(line.height, std::max(TTF_FontHeight(latinFont), TTF_FontHeight(cjkFont)));
}

TEST_F(TextTest, EnglishAndChineseLabelsDrawRealGlyphs) {
    // Three labels side by side; each draws inside its own place.
    addLabel("Start", 30, Size(), Vec2(96, 500));
    addLabel("开始", 30, Size(), Vec2(96, 300));
    addLabel("退出", 30, Size(), Vec2(288, 300));
    drawFrame();
    keepPicture("labels_en_zh");
    // Label centres in pixels: (192, 364), (192, 764), (576, 764); 30 points = 60 pixels.
    const Coverage start = coverage(*_view, 92, 304, 292, 424);
    const Coverage kaishi = coverage(*_view, 92, 704, 292, 824);
    const Coverage tuichu = coverage(*_view, 476, 704, 676, 824);
    EXPECT_GT(start.count, 400);
    EXPECT_GT(kaishi.count, 400);
    EXPECT_GT(tuichu.count, 400);
    // Centred on their positions.
    EXPECT_NEAR((start.minX + start.maxX) / 2.0, 192, 6);
    EXPECT_NEAR((kaishi.minY + kaishi.maxY) / 2.0, 764, 10);
    // Two words in boxes of a font without the glyphs would look the same; real glyphs differ.
    int differing = 0;
    for (int y = 704; y < 824; ++y)
        for (int x = 0; x < 200; ++x)
            if (std::abs(_view->pixelAt(92 + x, y).r - _view->pixelAt(476 + x, y).r) > 96) ++differing;
    EXPECT_GT(differing, 300);
    // Nothing lands far from the labels.
    EXPECT_EQ(coverage(*_view, 0, 0, 768, 250).count, 0);
}

TEST_F(TextTest, LatinWrapsBetweenWordsAndChineseBetweenCharacters) {
    FontLibrary& fonts = FontLibrary::instance();
    const std::string english = "Great, you have won! Next level is more fun!";
    const sdl::TextLayout wrapped = fonts.layout(english, 25, 200, 0);
    ASSERT_GE(wrapped.lines.size(), 2u);
    EXPECT_EQ(joinWords(wrapped.lines), english);  // no word was cut
    EXPECT_LE(wrapped.width, 200);
    // A word wider than the box is broken between its letters.
    const sdl::TextLayout longWord = fonts.layout("Supercalifragilistic", 25, 80, 0);
    EXPECT_GE(longWord.lines.size(), 3u);
    EXPECT_LE(longWord.width, 80);
    std::string glued;
    for (const std::string& line : longWord.lines) glued += line;
    EXPECT_EQ(glued, "Supercalifragilistic");
    // Newlines always break.
    EXPECT_EQ(fonts.layout("one\ntwo", 25, 0, 0).lines, (std::vector<std::string>{"one", "two"}));

    const std::string chinese = "恭喜你过关了，下一关更有趣！再接再厉。";
    const sdl::TextLayout lines = fonts.layout(chinese, 25, 110, 0);
    ASSERT_GE(lines.lines.size(), 3u);
    std::string all;
    for (const std::string& line : lines.lines) {
        all += line;
        // Closing punctuation never starts a line.
        for (const char* closing : {"，", "！", "。"}) EXPECT_NE(line.rfind(closing, 0), 0u) << line;
    }
    EXPECT_EQ(all, chinese);
}

TEST_F(TextTest, LongMessagesShrinkToFitTheirBox) {
    const char* messages[] = {
        "Great, you have won! Next level is more fun!",
        "Lost！Only eat 11 candies, less than 12.",
        "Lost! Only eat 11 candies, less than 12.",
        "太棒了，你赢了！下一关更好玩！",
        "失败！只吃了11颗糖果，少于12颗。",
    };
    FontLibrary& fonts = FontLibrary::instance();
    for (float scale : {1.0f, 1.875f, 2.0f, 3.0f}) {
        const int boxW = static_cast<int>(std::ceil(258 * scale));
        const int boxH = static_cast<int>(std::ceil(58 * scale));
        const int start = static_cast<int>(std::lround(25 * scale));
        for (const char* text : messages) {
            const sdl::TextLayout layout = fonts.layoutToFit(text, start, boxW, boxH);
            EXPECT_TRUE(layout.fits) << text << " at scale " << scale;
            EXPECT_LE(layout.width, boxW) << text;
            EXPECT_LE(layout.height, boxH) << text;
            EXPECT_LE(layout.pixelSize, start);
            EXPECT_GT(layout.pixelSize, start / 2) << text << ": shrunk more than needed";
        }
    }
    // A text that fits keeps its size.
    const sdl::TextLayout small = fonts.layoutToFit("Go", 50, 516, 116);
    EXPECT_EQ(small.pixelSize, 50);

    // In a picture: every message stays in its box, both lines drawn, the last one not cut off.
    // Boxes of 516 x 116 pixels centred at x 384, one above the other.
    for (int i = 0; i < 5; ++i) {
        Label* label = addLabel(messages[i], 25, Size(258, 58), Vec2(192, 620 - 120 * i));
        label->setHorizontalAlignment(TextAlignment::CENTER);
        label->setVerticalAlignment(VerticalAlignment::CENTER);
    }
    drawFrame();
    keepPicture("messages_shrunk");
    int outside = coverage(*_view, 0, 0, 126, 1364).count + coverage(*_view, 642, 0, 768, 1364).count;
    int previousBottom = 0;
    for (int i = 0; i < 5; ++i) {
        const int centre = 1364 - 2 * (620 - 120 * i);
        const int top = centre - 58, bottom = centre + 58;
        outside += coverage(*_view, 126, previousBottom, 642, top).count;
        previousBottom = bottom;
        const Coverage upper = coverage(*_view, 126, top, 642, centre);
        const Coverage lower = coverage(*_view, 126, centre, 642, bottom);
        EXPECT_GT(upper.count, 800) << messages[i];
        EXPECT_GT(lower.count, 800) << messages[i];
    }
    outside += coverage(*_view, 126, previousBottom, 642, 1364).count;
    EXPECT_EQ(outside, 0);
}

TEST_F(TextTest, AlignmentPlacesTextInItsBox) {
    struct Case {
        TextAlignment h;
        VerticalAlignment v;
    };
    double lastCentre = -1;
    for (const Case& c : {Case{TextAlignment::LEFT, VerticalAlignment::TOP},
                          Case{TextAlignment::CENTER, VerticalAlignment::CENTER},
                          Case{TextAlignment::RIGHT, VerticalAlignment::BOTTOM}}) {
        _scene->removeAllChildren();
        Label* label = addLabel("Hi", 20, Size(200, 100), Vec2(192, 341));
        label->setHorizontalAlignment(c.h);
        label->setVerticalAlignment(c.v);
        drawFrame();
        // The box: pixels x 184..584, y 582..782.
        const Coverage cov = coverage(*_view, 184, 582, 584, 782);
        ASSERT_GT(cov.count, 50);
        const double centre = cov.sumX / cov.count;
        EXPECT_GT(centre, lastCentre);
        lastCentre = centre;
        switch (c.v) {
            case VerticalAlignment::TOP: EXPECT_LT(cov.minY, 600); break;
            case VerticalAlignment::CENTER: EXPECT_NEAR((cov.minY + cov.maxY) / 2.0, 682, 12); break;
            case VerticalAlignment::BOTTOM: EXPECT_GT(cov.maxY, 760); break;
        }
        switch (c.h) {
            case TextAlignment::LEFT: EXPECT_LT(cov.minX, 192); break;
            case TextAlignment::CENTER: EXPECT_NEAR((cov.minX + cov.maxX) / 2.0, 384, 6); break;
            case TextAlignment::RIGHT: EXPECT_GT(cov.maxX, 576); break;
        }
    }
}

TEST_F(TextTest, MeasurerGivesLabelsTheSizeOfTheirText) {
    TextMeasurer* measurer = TextMeasurer::installed();
    ASSERT_NE(measurer, nullptr);
    const Size one = measurer->measure("Score", 20);
    const Size two = measurer->measure("Score Score", 20);
    EXPECT_GT(one.width, 20 * 1.5f);
    EXPECT_LT(one.width, 20 * 4.0f);
    EXPECT_GT(two.width, one.width * 2);
    EXPECT_NEAR(one.height, 20 * 1.17f, 20 * 0.15f);
    // Ideographs are about an em wide.
    EXPECT_NEAR(measurer->measure("开始", 20).width, 40, 4);
    // A label without a box takes the measured size.
    Label* label = Label::createWithSystemFont("Score", 20);
    EXPECT_EQ(label->getContentSize(), one);
}

TEST_F(TextTest, LabelPicturesAreMadeAgainOnlyWhenTheLabelChanges) {
    Label* label = addLabel("Candies: 1", 20, Size(), Vec2(192, 341));
    drawFrame();
    drawFrame();
    const std::size_t renders = renderer().labelRenderCount();
    drawFrame();
    label->setPosition(100, 100);  // moving does not change the picture
    drawFrame();
    EXPECT_EQ(renderer().labelRenderCount(), renders);
    label->setString("Candies: 2");
    drawFrame();
    drawFrame();
    EXPECT_EQ(renderer().labelRenderCount(), renders + 1);
    label->setTextColor(Color4B(255, 0, 0, 255));
    drawFrame();
    EXPECT_EQ(renderer().labelRenderCount(), renders + 2);
    EXPECT_EQ(renderer().labelCacheSize(), 1u);
    // A label that is no longer drawn gives its picture up after a while.
    label->removeFromParent();
    for (int i = 0; i < 200; ++i) drawFrame();
    EXPECT_EQ(renderer().labelCacheSize(), 0u);
}

TEST_F(TextTest, LabelColourAndOpacityTintTheGlyphs) {
    _scene->addChild(ColorLayer::create(Color4B(0, 0, 0, 255)));
    Label* label = addLabel("MMMM", 40, Size(), Vec2(192, 341));
    label->setTextColor(Color4B(255, 0, 0, 255));
    drawFrame();
    Color4B brightest(0, 0, 0, 255);
    for (int y = 622; y < 742; ++y)
        for (int x = 184; x < 584; ++x) {
            const Color4B p = _view->pixelAt(x, y);
            if (p.r > brightest.r) brightest = p;
        }
    EXPECT_GE(brightest.r, 250);
    EXPECT_LE(brightest.g, 2);
    label->setOpacity(128);
    drawFrame();
    int top = 0;
    for (int y = 622; y < 742; ++y)
        for (int x = 184; x < 584; ++x) top = std::max<int>(top, _view->pixelAt(x, y).r);
    EXPECT_NEAR(top, 128, 3);
}

// The font cache is bounded: an outlined run takes two fonts, its plain one
// and a ringed one, and opening the second must never close the first under
// it. Each round opens a ringed font the cache has not seen, so that every
// older font is closed in turn, the plain one too once it is the oldest:
// it was opened first and is only found again after that.
TEST_F(TextTest, AnOutlinedTextDrawsWhileTheFontCacheIsFullAndTurnsOver) {
    FontLibrary& fonts = FontLibrary::instance();
    const sdl::TextLayout layout = fonts.layout("MMMM", 20, 0, 0);
    ASSERT_FALSE(layout.lines.empty());
    for (int outline = 1; outline <= 60; ++outline) {
        SDL_Surface* picture = fonts.render(layout, sdl::TextStyle{Color4B(255, 0, 0, 255), outline,
                                                                   Color4B(0, 0, 255, 255)},
                                            TextAlignment::LEFT, VerticalAlignment::TOP, 0, 0);
        ASSERT_NE(picture, nullptr) << "outline " << outline;
        // Lit pixels of the plain glyphs in the middle, over their ring.
        int red = 0;
        for (int y = 0; y < picture->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(picture->pixels) +
                                                                      y * picture->pitch);
            for (int x = 0; x < picture->w; ++x)
                red += (row[x] >> 24) > 240 && ((row[x] >> 16) & 0xff) > 240 && (row[x] & 0xff) < 15;
        }
        SDL_FreeSurface(picture);
        EXPECT_GT(red, 50) << "outline " << outline << ": the plain glyphs are missing";
        EXPECT_LE(fonts.openFontCount(), 48u);
    }
}

TEST_F(TextTest, AnOutlineRingsTheGlyphsAndLeavesTheLayoutAlone) {
    _scene->addChild(ColorLayer::create(Color4B(255, 255, 255, 255)));
    Label* plain = addLabel("MMMM", 30, Size(), Vec2(192, 500));
    Label* ringed = addLabel("MMMM", 30, Size(), Vec2(192, 300));
    for (Label* label : {plain, ringed}) label->setTextColor(Color4B(255, 0, 0, 255));
    ringed->enableOutline(Color4B(0, 0, 255, 255), 2.0f);
    EXPECT_EQ(ringed->getContentSize(), plain->getContentSize());
    drawFrame();
    keepPicture("label_outline");
    // Pixels of the text's own colour, and blue ones beside them (4 pixels of outline at 2 pixels a point).
    auto count = [&](int y0, int y1, auto test) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 100; x < 668; ++x) n += test(_view->pixelAt(x, y));
        return n;
    };
    auto red = [](Color4B p) { return p.r > 240 && p.g < 15 && p.b < 15; };
    auto blue = [](Color4B p) { return p.b > 240 && p.r < 15 && p.g < 15; };
    const int plainTop = 1364 - 2 * 500 - 60, ringedTop = 1364 - 2 * 300 - 60;
    EXPECT_EQ(count(plainTop, plainTop + 120, blue), 0);
    EXPECT_GT(count(ringedTop, ringedTop + 120, blue), 1000);
    // The glyphs themselves keep their colour and place, a little thinner at most.
    const int plainRed = count(plainTop, plainTop + 120, red);
    const int ringedRed = count(ringedTop, ringedTop + 120, red);
    EXPECT_GT(plainRed, 1000);
    EXPECT_NEAR(ringedRed, plainRed, plainRed * 0.2);
    // Off again: the picture is made again without it.
    ringed->disableOutline();
    drawFrame();
    EXPECT_EQ(count(ringedTop, ringedTop + 120, blue), 0);
}

}  // namespace
