// What a player sees, measured on the real game with its real fonts and
// pictures: how the texts break into lines on every screen, and whether the
// HUD reads against the course that scrolls behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "core/GameConstants.h"
#include "core/Levels.h"
#include "services/ResManager.h"
#include "services/SoundManager.h"
#include "core/TextFormat.h"
#include "engine/engine.h"
#include "engine/fonts.h"
#include "engine/offscreen.h"
#include "engine/platform.h"
#include "scenes/BaseLevelScene.h"
#include "commands.h"
#include "session.h"
#include "sprites/TomSprite.h"
#include "text.h"
#include "text_layout_reference.h"
#include "text_rules.h"

namespace {

using engine::sdl::FontLibrary;

class LookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(sim::initEnvironment(s_env, error)) << error;
        engine::FileUtils::instance().setSearchPaths({"res_small"});
        engine::platform::installTextMeasurer();
    }
    static void TearDownTestSuite() { sim::shutdownEnvironment(s_env); }
    void TearDown() override { useLanguage("en"); }

    static void useLanguage(const std::string& language) {
        engine::Device::setLanguageOverride(language);
        delete ResManager::getInstance();
        ResManager::getInstance();
    }

    static sim::Environment s_env;
};
sim::Environment LookTest::s_env;

/// Every text the game shows, with the numbers both levels fill in.
std::vector<std::string> everyText(const ResManager& res) {
    std::vector<std::string> texts = {
        res.getStringStart(),  res.getStringTipTap(),  res.getStringWinLevel(), res.getStringWinFinal(),
        res.getStringNextLevel(), res.getStringRetry(), res.getStringReplay(),  res.getStringEnd(),
        res.getStringVictory(), res.getStringLost(),   res.getStringNoCandy(),
    };
    for (const auto& [km, candies] : {std::pair{150, 12}, std::pair{210, 18}}) {
        for (int level : {1, 2}) texts.push_back(formatText(res.getFormatLevel(), {level}));
        for (int eaten = 0; eaten <= candies; ++eaten) texts.push_back(formatText(res.getFormatScore(), {eaten, candies}));
        for (int mark : {0, km / 2, km}) texts.push_back(formatText(res.getFormatKm(), {mark}));
        texts.push_back(formatText(res.getFormatKmTip(), {km}));
        texts.push_back(formatText(res.getFormatCandyTip(), {candies}));
        texts.push_back(formatText(res.getFormatLostCandy(), {1, candies}));
        for (int eaten = 2; eaten < candies; ++eaten)
            texts.push_back(formatText(res.getFormatLostCandys(), {eaten, candies}));
        texts.push_back(formatText(res.getFormatLostKm(), {km}));
    }
    return texts;
}

TEST_F(LookTest, EveryTextBreaksWellAtEveryPictureSet) {
    // The message box of the dialogs is the one place where the game wraps
    // text: 258 x 58 points at size 25. Every text goes through it, on
    // screens from 512 to 2731 pixels high (pixels per point), as drawn.
    const float scales[] = {0.75f, 1.0f, 1.17f, 1.5f, 1.875f, 2.0f, 2.5f, 2.8125f, 3.0f, 3.17f, 4.0f};
    FontLibrary& fonts = FontLibrary::instance();
    int wrapped = 0;
    for (const char* language : {"en", "zh"}) {
        useLanguage(language);
        for (const std::string& text : everyText(*ResManager::getInstance()))
            for (float scale : scales) {
                const int boxW = static_cast<int>(std::ceil(258 * scale));
                const int boxH = static_cast<int>(std::ceil(58 * scale));
                const int size = std::max(1, static_cast<int>(std::lround(25 * scale)));
                const engine::sdl::TextLayout layout = fonts.layoutToFit(text, size, boxW, boxH);
                ASSERT_GT(layout.lineSkip, 0) << text << ": no font";
                std::map<std::string, int> known;
                auto width = [&](std::string_view piece) {
                    auto [it, fresh] = known.emplace(std::string(piece), 0);
                    if (fresh) it->second = fonts.width(piece, layout.pixelSize);
                    return it->second;
                };
                const std::string where = text + " at " + std::to_string(scale) + " pixels a point";
                EXPECT_TRUE(layout.fits) << where;
                for (const std::string& fault : texttest::lineFaults(text, layout.lines, boxW, width))
                    ADD_FAILURE() << where << ": " << fault;
                int longest = 0;
                for (const std::string& line : layout.lines) longest = std::max(longest, width(line));
                EXPECT_EQ(longest, texttest::bestLongestLine(text, boxW, width))
                    << where << ": the lines could be more even";
                wrapped += layout.lines.size() > 1;
            }
    }
    EXPECT_GT(wrapped, 0) << "no text wrapped: the test saw nothing";
}

TEST_F(LookTest, EveryTextBreaksAsTheExhaustiveSearchDidInTheGamesFonts) {
    // The line breaking was made near linear in a text's length; on the
    // game's own texts, fonts and boxes it gives the very lines the
    // exhaustive search gave, at every size that shrink-to-fit tries.
    const float scales[] = {0.75f, 1.0f, 1.17f, 1.5f, 1.875f, 2.0f, 2.5f, 2.8125f, 3.0f, 3.17f, 4.0f};
    FontLibrary& fonts = FontLibrary::instance();
    for (const char* language : {"en", "zh"}) {
        useLanguage(language);
        for (const std::string& text : everyText(*ResManager::getInstance()))
            for (float scale : scales) {
                const int boxW = static_cast<int>(std::ceil(258 * scale));
                const int boxH = static_cast<int>(std::ceil(58 * scale));
                const int size = std::max(1, static_cast<int>(std::lround(25 * scale)));
                const int fitted = fonts.layoutToFit(text, size, boxW, boxH).pixelSize;
                for (int pixels = size; pixels >= fitted; --pixels) {
                    std::map<std::string, int> known;
                    const engine::text::WidthFunction width = [&](std::string_view piece) {
                        auto [it, fresh] = known.emplace(std::string(piece), 0);
                        if (fresh) it->second = fonts.width(piece, pixels);
                        return it->second;
                    };
                    EXPECT_EQ(engine::text::breakLines(text, boxW, width),
                              texttest::reference::breakLines(text, boxW, width))
                        << text << " at " << pixels << " pixels in " << boxW;
                }
            }
    }
}

// --- joints between pictures ------------------------------------------------------------

/// The largest step in any channel between two horizontally adjacent pixels.
int step(const engine::desktop::OffscreenView& view, int x, int y) {
    const engine::Color4B a = view.pixelAt(x, y), b = view.pixelAt(x + 1, y);
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

TEST_F(LookTest, NeighbouringCloudsAndGroundsMeetWithoutASeamAtEveryDensity) {
    // Two cloud columns side by side hanging at different heights, as the
    // courses hang them, and the grounds of two slides that follow each
    // other, at a place between pixels; at 1, 2, 2.625 and 4 pixels a point
    // with the picture set the game picks there. Across every joint no pixel
    // steps further from its neighbour than the pictures' own pixels do
    // beside it (one level of rounding aside).
    struct Case {
        float density;
        const char* set;
    } cases[] = {{1, "res_small"}, {2, "res_medium"}, {2.625f, "res_large"}, {4, "res_large"}};
    auto& controller = engine::SceneController::instance();
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.density) + "x";
        delete ResManager::getInstance();
        engine::SpriteFrameCache::instance().removeAll();
        engine::FileUtils::instance().setSearchPaths({c.set});
        ASSERT_TRUE(engine::SpriteFrameCache::instance().addSpriteFramesWithFile(SHEET_COMMON)) << at;
        ASSERT_TRUE(engine::SpriteFrameCache::instance().addSpriteFramesWithFile(groundSheetName(1, 1))) << at;
        controller.reset();
        controller.setDesignResolutionSize(DESIGN_SIZE.width, DESIGN_SIZE.height, engine::ResolutionPolicy::FILL_AND_CROP);
        controller.setContentScaleFactor(GameApplication::contentScaleOf(
            std::string(c.set) == "res_small" ? RESOURCE_SMALL : std::string(c.set) == "res_medium" ? RESOURCE_MEDIUM
                                                                                                  : RESOURCE_LARGE));
        const engine::Size frame(std::round(DESIGN_SIZE.width * c.density), std::round(DESIGN_SIZE.height * c.density));
        auto owned = std::make_unique<engine::desktop::OffscreenView>(frame);
        engine::desktop::OffscreenView& view = *owned;
        controller.setView(std::move(owned));

        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::ColorLayer::create(COLOR_SCENE_BACKGROUND));
        const float cloudX = 100.37f, bottoms[2] = {430.0f, 466.0f};
        for (int i = 0; i < 2; ++i) {
            engine::Sprite* cloud = engine::Sprite::createWithSpriteFrameName(FRAME_CLOUD);
            ASSERT_NE(cloud, nullptr);
            cloud->setAnchorPoint(engine::Vec2(0, 0));
            cloud->setPosition(cloudX + 96.0f * i, bottoms[i]);
            scene->addChild(cloud);
        }
        const float groundX = -200.37f;
        for (int i = 0; i < 2; ++i) {
            engine::Sprite* ground = engine::Sprite::createWithSpriteFrameName(groundFrameName(1, 1 + i));
            ASSERT_NE(ground, nullptr);
            ground->setAnchorPoint(engine::Vec2(0, 0));
            ground->setPosition(groundX + DESIGN_SIZE.width * i, GROUND_LINE_Y);
            scene->addChild(ground);
        }
        controller.runWithScene(scene);
        controller.step(0);
        const engine::Viewport v = controller.getViewport();

        // Rows across the clouds' bodies (above both columns' puffs) and
        // across the earth of the grounds (below their surfaces).
        struct Joint {
            const char* what;
            float x, fromY, toY;  // design points
        } joints[] = {{"clouds", cloudX + 96.0f, bottoms[1] + 50.0f, DESIGN_SIZE.height},
                      {"grounds", groundX + DESIGN_SIZE.width, 5.0f, GROUND_LINE_Y - 10.0f}};
        for (const Joint& j : joints) {
            const int jx = static_cast<int>(std::floor(v.designToPixel(engine::Vec2(j.x, 0)).x));
            const int top = static_cast<int>(v.designToPixel(engine::Vec2(0, j.toY)).y) + 1;
            const int bottom = static_cast<int>(v.designToPixel(engine::Vec2(0, j.fromY)).y) - 1;
            int rows = 0, worst = 0;
            for (int y = top; y < bottom; ++y) {
                int across = 0, art = 0;
                for (int x = jx - 2; x <= jx + 1; ++x) across = std::max(across, step(view, x, y));
                for (int x = jx - 10; x < jx - 3; ++x) art = std::max(art, step(view, x, y));
                for (int x = jx + 3; x < jx + 10; ++x) art = std::max(art, step(view, x, y));
                worst = std::max(worst, across - art);
                if (across > art + 1) ++rows;
            }
            EXPECT_EQ(rows, 0) << at << ", " << j.what << ": " << rows << " rows of " << bottom - top
                               << " step at the joint (pixel " << jx << ") by up to " << worst
                               << " levels more than the pictures beside it";
        }
        controller.end();
    }
    delete ResManager::getInstance();
    engine::SpriteFrameCache::instance().removeAll();
    engine::FileUtils::instance().setSearchPaths({"res_small"});
    ResManager::getInstance();
}

// --- the HUD's contrast ---------------------------------------------------------------

/// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double luminance(engine::Color4B c) {
    auto channel = [](std::uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

/// The contrast ratio of two colours, 1 to 21.
double contrast(engine::Color4B a, engine::Color4B b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// The worst contrast of one label seen so far, and where.
struct Worst {
    double ratio = 100;
    engine::Color4B behind;
    std::string where;
    long samples = 0;
};

/// Measures `label` in `shown` (the frame with the labels) against `bare`
/// (the same frame with the labels' glyphs see-through, their outlines
/// kept): its glyphs are the pixels of its own colour that it put there,
/// and what is right behind them is the bare frame two pixels out from a
/// glyph's edge, past its anti-aliasing.
void measureLabel(engine::Label* label, const engine::desktop::OffscreenView& shown,
                  const engine::desktop::OffscreenView& bare, const engine::Viewport& viewport, Worst& worst,
                  const std::string& where) {
    const engine::Color4B colour = label->getTextColor();
    const engine::Size size = label->getContentSize();
    const engine::Vec2 a = viewport.designToPixel(label->convertToWorldSpace(engine::Vec2(0, 0)));
    const engine::Vec2 b = viewport.designToPixel(label->convertToWorldSpace(engine::Vec2(size.width, size.height)));
    const int pad = static_cast<int>(std::ceil(4 * viewport.scale)) + 3;
    const int x0 = static_cast<int>(std::min(a.x, b.x)) - pad, x1 = static_cast<int>(std::max(a.x, b.x)) + pad;
    const int y0 = static_cast<int>(std::min(a.y, b.y)) - pad, y1 = static_cast<int>(std::max(a.y, b.y)) + pad;
    const int w = x1 - x0, h = y1 - y0;
    std::vector<char> glyph(static_cast<std::size_t>(w * h), 0);
    auto near = [](engine::Color4B p, engine::Color4B q) {
        return std::abs(p.r - q.r) <= 24 && std::abs(p.g - q.g) <= 24 && std::abs(p.b - q.b) <= 24;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const engine::Color4B p = shown.pixelAt(x0 + x, y0 + y);
            glyph[static_cast<std::size_t>(y * w + x)] = near(p, colour) && !(p == bare.pixelAt(x0 + x, y0 + y));
        }
    auto isGlyph = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && glyph[static_cast<std::size_t>(y * w + x)];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!isGlyph(x, y)) continue;
            for (const auto& [dx, dy] : {std::pair{2, 0}, std::pair{-2, 0}, std::pair{0, 2}, std::pair{0, -2}}) {
                const int qx = x + dx, qy = y + dy;
                bool clear = true;  // nothing of the glyph right next to it
                for (int ny = -1; ny <= 1 && clear; ++ny)
                    for (int nx = -1; nx <= 1 && clear; ++nx) clear = !isGlyph(qx + nx, qy + ny);
                if (!clear) continue;
                const engine::Color4B behind = bare.pixelAt(x0 + qx, y0 + qy);
                const double ratio = contrast(colour, behind);
                ++worst.samples;
                if (ratio < worst.ratio) {
                    worst.ratio = ratio;
                    worst.behind = behind;
                    worst.where = where;
                }
            }
        }
}

struct HudCase {
    int level;
    engine::Size screen;
};

void PrintTo(const HudCase& c, std::ostream* os) {
    *os << "level " << c.level << " on " << c.screen.width << " x " << c.screen.height;
}

class HudContrast : public LookTest, public ::testing::WithParamInterface<HudCase> {};

TEST_P(HudContrast, EveryLabelReadsAgainstTheCourseBehindIt) {
    // The level from the start button past the flag, with the hero's body
    // out of play so that nothing ends the run; every HUD label is measured
    // twice a second.
    const int level = GetParam().level;
    const engine::Size screen = GetParam().screen;
    // The sheets of the picture set of this screen, loaded afresh.
    delete ResManager::getInstance();
    engine::SpriteFrameCache::instance().removeAll();
    sim::Session session;
    std::string error;
    ASSERT_TRUE(session.launch(level, 1, screen, false, error)) << error;
    engine::desktop::OffscreenView shown(screen), bare(screen);
    BaseLevelScene* scene = session.level();
    scene->getTom()->enablePhysics(false);
    const std::pair<const char*, engine::Label*> labels[] = {
        {"score", scene->getScoreLabel()},   {"level", scene->getLevelLabel()},
        {"km start", scene->getKmStartLabel()}, {"km half", scene->getKmHalfLabel()},
        {"km end", scene->getKmEndLabel()},
    };
    std::map<std::string, Worst> worst;
    const float end = static_cast<float>(scene->getProgressMaxValue()) + 400.0f;
    while (scene->getProgress() < end && session.levelAge() < 60 * 400) {
        if (session.levelAge() + 1 == sim::kLaunchPressAge) session.pressNext(session.tipStartButton());
        session.step();
        if (session.state() != GAME_STATE_RUNNING || session.levelAge() % 30 != 0) continue;
        engine::Scene* root = engine::SceneController::instance().getShownScene();
        shown.drawFrame(*root);
        for (const auto& [name, label] : labels) {
            const engine::Color4B c = label->getTextColor();
            label->setTextColor(engine::Color4B(c.r, c.g, c.b, 0));
        }
        bare.drawFrame(*root);
        for (const auto& [name, label] : labels) {
            const engine::Color4B c = label->getTextColor();
            label->setTextColor(engine::Color4B(c.r, c.g, c.b, 255));
        }
        const engine::Viewport viewport = engine::Viewport::fillAndCrop(
            screen, engine::SceneController::instance().getDesignResolutionSize(),
            engine::SceneController::instance().getContentScaleFactor());
        for (const auto& [name, label] : labels)
            measureLabel(label, shown, bare, viewport, worst[name],
                         "frame " + std::to_string(session.levelAge()));
    }
    EXPECT_GE(scene->getProgress(), scene->getProgressMaxValue()) << "the run did not reach the flag";
    for (const auto& [name, label] : labels) {
        const Worst& w = worst[name];
        const std::string where = "level " + std::to_string(level) + " on " +
                                  std::to_string(static_cast<int>(screen.width)) + " x " +
                                  std::to_string(static_cast<int>(screen.height)) + ", the " + name +
                                  " label";
        EXPECT_GT(w.samples, 100) << where << ": too little of it was found to measure";
        EXPECT_GE(w.ratio, 3.0) << where << " at " << w.where << ": " << w.ratio << ":1 against ("
                                << int(w.behind.r) << ", " << int(w.behind.g) << ", " << int(w.behind.b)
                                << ")";
    }
}

// A screen of each picture set.
INSTANTIATE_TEST_SUITE_P(BothLevels, HudContrast,
                         ::testing::Values(HudCase{1, {384, 682}}, HudCase{1, {720, 1280}}, HudCase{1, {1440, 2560}},
                                           HudCase{2, {384, 682}}, HudCase{2, {720, 1280}},
                                           HudCase{2, {1440, 2560}}));

}  // namespace
