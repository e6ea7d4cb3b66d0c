// What a player sees, measured on the real game with its real fonts and
// pictures: how the texts break into lines on every screen.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/ResManager.h"
#include "app/SoundManager.h"
#include "app/TextFormat.h"
#include "engine/engine.h"
#include "engine/platform.h"
#include "session.h"
#include "text.h"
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

}  // namespace
