// The generated assets: sheets, frames, textures, ground pictures and sounds,
// as the build wrote them into PELMORA_ASSET_DIR; and the packer and sheet
// writer on small cases of their own.
#include <SDL.h>
#include <SDL_mixer.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameConstants.h"
#include "core/Levels.h"
#include "sound.h"
#include "engine/file_utils.h"
#include "engine/sprite.h"
#include "sheet.h"
#include "slides/Course.h"

namespace fs = std::filesystem;

namespace {

const std::string kAssets = PELMORA_ASSET_DIR;

struct SetInfo {
    const char* directory;
    int scale;
};
const SetInfo kSets[] = {{RESOURCE_SMALL.directory, 1}, {RESOURCE_MEDIUM.directory, 2}, {RESOURCE_LARGE.directory, 4}};
const char* const kSheets[] = {SHEET_COMMON, SHEET_LEVEL_1_1, SHEET_LEVEL_1_2, SHEET_LEVEL_2_1, SHEET_LEVEL_2_2};

struct Frame {
    int x = 0, y = 0, w = 0, h = 0;  // w, h upright
    bool rotated = false;
    int sourceW = 0, sourceH = 0;
    int storedW() const { return rotated ? h : w; }
    int storedH() const { return rotated ? w : h; }
};

struct Sheet {
    std::map<std::string, Frame> frames;
    int width = 0, height = 0;
    std::string texture;  // full path
};

bool parseInts(const char* text, std::vector<int>& out) {
    out.clear();
    if (!text) return false;
    std::string digits;
    for (const char* c = text;; ++c) {
        if (*c == '-' || (*c >= '0' && *c <= '9')) {
            digits += *c;
        } else {
            if (!digits.empty()) out.push_back(std::stoi(digits));
            digits.clear();
            if (!*c) break;
        }
    }
    return true;
}

const tinyxml2::XMLElement* valueFor(const tinyxml2::XMLElement* dict, const char* key) {
    for (const tinyxml2::XMLElement* k = dict ? dict->FirstChildElement("key") : nullptr; k;
         k = k->NextSiblingElement("key"))
        if (k->GetText() && std::string(k->GetText()) == key) return k->NextSiblingElement();
    return nullptr;
}

// Reads a sheet with a parser of its own (the engine's loader is tested separately).
Sheet readSheet(const std::string& dir, const std::string& name) {
    Sheet sheet;
    tinyxml2::XMLDocument doc;
    const std::string path = dir + "/" + name;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        ADD_FAILURE() << path << ": cannot be read as XML";
        return sheet;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("plist")->FirstChildElement("dict");
    const tinyxml2::XMLElement* frames = valueFor(root, "frames");
    const tinyxml2::XMLElement* meta = valueFor(root, "metadata");
    std::vector<int> v;
    parseInts(valueFor(meta, "size")->GetText(), v);
    sheet.width = v.at(0);
    sheet.height = v.at(1);
    sheet.texture = dir + "/" + valueFor(meta, "textureFileName")->GetText();
    for (const tinyxml2::XMLElement* k = frames->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        const tinyxml2::XMLElement* d = k->NextSiblingElement("dict");
        Frame f;
        parseInts(valueFor(d, "frame")->GetText(), v);
        f.x = v.at(0), f.y = v.at(1), f.w = v.at(2), f.h = v.at(3);
        f.rotated = std::string(valueFor(d, "rotated")->Name()) == "true";
        parseInts(valueFor(d, "sourceSize")->GetText(), v);
        f.sourceW = v.at(0), f.sourceH = v.at(1);
        EXPECT_TRUE(sheet.frames.emplace(k->GetText(), f).second) << path << ": frame " << k->GetText() << " twice";
    }
    return sheet;
}

struct Image {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface{nullptr, cairo_surface_destroy};
    int width = 0, height = 0;
    explicit Image(const std::string& path) {
        surface.reset(cairo_image_surface_create_from_png(path.c_str()));
        if (cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS) {
            width = cairo_image_surface_get_width(surface.get());
            height = cairo_image_surface_get_height(surface.get());
        }
    }
    std::uint32_t at(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
    }
    int alpha(int x, int y) const { return static_cast<int>(at(x, y) >> 24); }
};

// The pixel of a frame's upright picture at (u, v), v down from its top.
std::uint32_t framePixel(const Image& tex, const Frame& f, int u, int v) {
    // A rotated frame is stored a quarter turn clockwise: upright top-left is the stored top-right.
    return f.rotated ? tex.at(f.x + f.h - 1 - v, f.y + u) : tex.at(f.x + u, f.y + v);
}
int frameAlpha(const Image& tex, const Frame& f, int u, int v) { return static_cast<int>(framePixel(tex, f, u, v) >> 24); }

struct PointSize {
    const char* frame;
    int w, h;
};
// The sizes in points that the game's geometry relies on.
const PointSize kCommonSizes[] = {
    {FRAME_TOM, 80, 80},
    {FRAME_TOM_BLACK_OUT, 80, 80},
    {FRAME_CLOUD, 96, 592},
    {FRAME_BUTTON, 150, 44},
    {FRAME_BUTTON_PRESSED, 150, 44},
    {FRAME_BUTTON_SOUND, 36, 36},
    {FRAME_BUTTON_SOUND_PRESSED, 36, 36},
    {FRAME_BUTTON_SILENT, 36, 36},
    {FRAME_BUTTON_SILENT_PRESSED, 36, 36},
    {FRAME_SLIDER, 160, 36},
    {FRAME_SLIDER_BAR, 146, 8},
    {FRAME_SLIDER_BALL, 14, 14},
    {FRAME_PANEL_LEVEL, 104, 36},
    {FRAME_PANEL_TIP, 384, 156},
    {FRAME_PANEL_TIP_ICON, 22, 22},
    {FRAME_PANEL_MESSAGE, 380, 116},
    {FRAME_PANEL_MESSAGE_SORROW_ICON, 100, 100},
    {FRAME_PANEL_MESSAGE_HAPPY_ICON, 100, 100},
    {FRAME_OBSTACLE_ORANGE, 56, 56},
    {FRAME_OBSTACLE_WHITE, 56, 56},
    {FRAME_FLAG, 74, 40},
    {FRAME_FLAG_POLE, 8, 146},
    {FRAME_CANDY_SCORE, 32, 32},
    {FRAME_CANDY[0], 40, 40},
    {FRAME_CANDY[1], 40, 40},
    {FRAME_CANDY[2], 40, 40},
    {FRAME_CANDY[3], 40, 40},
    {FRAME_CANDY[4], 40, 40},
    {FRAME_GROUND_FOUNDATION, 384, 250},
};

struct Slide {
    int level, number;
    const SlideLayout* layout;
};
std::vector<Slide> slidesWithLayouts() {
    std::vector<Slide> out;
    for (int level = 1; level <= 2; ++level)
        for (int n = 1; n <= levelSlideCount(level); ++n)
            if (const SlideLayout* l = courseSlideLayout(level, n)) out.push_back({level, n, l});
    return out;
}

/// The ground pictures of the 1x set, each sheet read once.
class GroundPictures {
public:
    std::pair<const Frame&, const Image&> of(const Slide& s) {
        const std::string sheetName = groundSheetName(s.level, s.number);
        if (!_sheets.count(sheetName)) {
            _sheets[sheetName] = readSheet(kAssets + "/" + RESOURCE_SMALL.directory, sheetName);
            _textures[sheetName] = std::make_unique<Image>(_sheets[sheetName].texture);
        }
        return {_sheets[sheetName].frames.at(groundFrameName(s.level, s.number)), *_textures[sheetName]};
    }

private:
    std::map<std::string, Sheet> _sheets;
    std::map<std::string, std::unique_ptr<Image>> _textures;
};

}  // namespace

TEST(GeneratedSheets, CommonSheetHoldsEveryCommonFrameAtItsSizeInEverySet) {
    static_assert(std::size(kCommonSizes) == std::size(COMMON_FRAMES));
    for (const SetInfo& set : kSets) {
        SCOPED_TRACE(set.directory);
        const Sheet sheet = readSheet(kAssets + "/" + set.directory, SHEET_COMMON);
        EXPECT_EQ(sheet.frames.size(), std::size(COMMON_FRAMES));
        for (const PointSize& p : kCommonSizes) {
            SCOPED_TRACE(p.frame);
            auto it = sheet.frames.find(p.frame);
            ASSERT_NE(it, sheet.frames.end());
            EXPECT_EQ(it->second.w, p.w * set.scale);
            EXPECT_EQ(it->second.h, p.h * set.scale);
            EXPECT_EQ(it->second.sourceW, it->second.w);
            EXPECT_EQ(it->second.sourceH, it->second.h);
        }
    }
}

TEST(GeneratedSheets, LevelSheetsHoldTheGroundOfExactlyTheSlidesWithALayout) {
    const std::vector<Slide> slides = slidesWithLayouts();
    ASSERT_FALSE(slides.empty());
    for (const SetInfo& set : kSets) {
        SCOPED_TRACE(set.directory);
        std::map<std::string, Sheet> sheets;
        for (const char* name : kSheets)
            if (std::string(name) != SHEET_COMMON) sheets[name] = readSheet(kAssets + "/" + set.directory, name);
        std::size_t expected = 0;
        for (const Slide& s : slides) {
            const std::string frame = groundFrameName(s.level, s.number);
            SCOPED_TRACE(frame);
            const Sheet& sheet = sheets.at(groundSheetName(s.level, s.number));
            auto it = sheet.frames.find(frame);
            ASSERT_NE(it, sheet.frames.end());
            EXPECT_EQ(it->second.w, 384 * set.scale);
            EXPECT_EQ(it->second.h, static_cast<int>(s.layout->groundHeight()) * set.scale);
            ++expected;
        }
        std::size_t found = 0;
        for (const auto& [name, sheet] : sheets) found += sheet.frames.size();
        EXPECT_EQ(found, expected) << "a level sheet holds a frame of a slide without a layout";
    }
}

TEST(GeneratedSheets, FramesLieInsideTheirTextureApartByTheGutter) {
    for (const SetInfo& set : kSets) {
        for (const char* name : kSheets) {
            SCOPED_TRACE(std::string(set.directory) + "/" + name);
            const Sheet sheet = readSheet(kAssets + "/" + set.directory, name);
            EXPECT_LE(sheet.width, assetgen::kMaxTextureSide);
            EXPECT_LE(sheet.height, assetgen::kMaxTextureSide);
            const Image tex(sheet.texture);
            EXPECT_EQ(tex.width, sheet.width);
            EXPECT_EQ(tex.height, sheet.height);
            std::vector<std::pair<std::string, Frame>> list(sheet.frames.begin(), sheet.frames.end());
            for (const auto& [frameName, f] : list) {
                EXPECT_GE(f.x, 0) << frameName;
                EXPECT_GE(f.y, 0) << frameName;
                EXPECT_LE(f.x + f.storedW(), sheet.width) << frameName;
                EXPECT_LE(f.y + f.storedH(), sheet.height) << frameName;
            }
            // Grown by half the gutter each, no two frames touch.
            const int g = assetgen::kGutter / 2;
            for (std::size_t i = 0; i < list.size(); ++i)
                for (std::size_t j = i + 1; j < list.size(); ++j) {
                    const Frame& a = list[i].second;
                    const Frame& b = list[j].second;
                    const bool apart = a.x + a.storedW() + g <= b.x - g || b.x + b.storedW() + g <= a.x - g ||
                                       a.y + a.storedH() + g <= b.y - g || b.y + b.storedH() + g <= a.y - g;
                    EXPECT_TRUE(apart) << list[i].first << " and " << list[j].first;
                }
        }
    }
}

TEST(GeneratedSheets, EverySheetLoadsThroughTheEngine) {
    engine::FileUtils& files = engine::FileUtils::instance();
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
    files.setAssetRoot(kAssets);
    for (const SetInfo& set : kSets) {
        SCOPED_TRACE(set.directory);
        files.setSearchPaths({set.directory});
        cache.removeAll();
        for (const char* name : kSheets) {
            EXPECT_TRUE(cache.addSpriteFramesWithFile(name)) << name;
            const Sheet mine = readSheet(kAssets + "/" + set.directory, name);
            for (const auto& [frameName, f] : mine.frames) {
                const engine::SpriteFrame* loaded = cache.getSpriteFrameByName(frameName);
                ASSERT_NE(loaded, nullptr) << frameName;
                EXPECT_EQ(loaded->rect, engine::Rect(static_cast<float>(f.x), static_cast<float>(f.y),
                                                     static_cast<float>(f.w), static_cast<float>(f.h)))
                    << frameName;
                EXPECT_EQ(loaded->rotated, f.rotated) << frameName;
                EXPECT_TRUE(fs::exists(loaded->texturePath)) << loaded->texturePath;
            }
        }
        for (const char* frame : COMMON_FRAMES) EXPECT_NE(cache.getSpriteFrameByName(frame), nullptr) << frame;
    }
    cache.removeAll();
    files.setSearchPaths({});
}

// The grass line is the collision line: just under the polygon tops the
// picture is solid, well above them it is clear, and where there is no floor
// at all nothing is drawn. Checked on the 1x set, pixel by pixel along x.
TEST(GroundPictures, SurfaceLiesOnTheFloorPolygons) {
    GroundPictures pictures;
    for (const Slide& s : slidesWithLayouts()) {
        SCOPED_TRACE(groundFrameName(s.level, s.number));
        const auto [f, tex] = pictures.of(s);
        const SlideLayout& L = *s.layout;
        const double h = L.groundHeight();
        // The floor's top profile (picture y down) across each pixel column, and
        // whether the column lies well inside one top edge.
        for (int px = 0; px < 384; ++px) {
            const double x = px + 0.5;
            bool covered = false, inside = false;
            double high = 0, low = 0;  // the line's highest and lowest point over the column
            for (int i = 0; i < L.floorCount; ++i) {
                const FloorPolygon& poly = L.floor[i];
                for (int v = 0; v < poly.count; ++v) {
                    const engine::Vec2 a = poly.vertices[v], b = poly.vertices[(v + 1) % poly.count];
                    const double ax = 192 + a.x, bx = 192 + b.x;
                    if (bx - ax < 1e-6 || x < ax - 0.5 || x > bx + 0.5) continue;
                    covered = true;
                    if (x < ax + 4 || x > bx - 4) continue;
                    inside = true;
                    auto line = [&](double xx) { return h / 2 - (a.y + (b.y - a.y) * (xx - ax) / (bx - ax)); };
                    high = std::min(line(px), line(px + 1));
                    low = std::max(line(px), line(px + 1));
                }
            }
            if (!covered) {
                for (int py = 0; py < f.h; ++py) ASSERT_EQ(frameAlpha(tex, f, px, py), 0) << "no floor at x " << px;
                continue;
            }
            if (!inside) continue;
            const int below = static_cast<int>(std::ceil(low - 1e-9));  // the first row wholly under the line
            ASSERT_LT(below, f.h);
            EXPECT_EQ(frameAlpha(tex, f, px, below), 255) << "x " << px << " row " << below;
            for (int py = below; py < f.h; ++py)
                ASSERT_EQ(frameAlpha(tex, f, px, py), 255) << "a hole under the surface at x " << px << " row " << py;
            // Grass may rise some 5 points over the line; from 7 points up all is clear.
            const int above = static_cast<int>(std::floor(high - 7.0));
            for (int py = 0; py <= above; ++py)
                ASSERT_EQ(frameAlpha(tex, f, px, py), 0) << "drawn above the floor at x " << px << " row " << py;
        }
    }
}

// The earth at the ground picture's bottom edge runs on into the foundation
// below it, as each level's slides tint it, and the foundation tiles side by
// side without a seam.
TEST(GroundPictures, EarthRunsOnIntoTheFoundation) {
    const std::string dir = kAssets + "/" + RESOURCE_SMALL.directory;
    const Sheet common = readSheet(dir, SHEET_COMMON);
    const Image commonTex(common.texture);
    const Frame& foundation = common.frames.at(FRAME_GROUND_FOUNDATION);
    auto channelDiff = [](std::uint32_t a, std::uint32_t b) {
        int d = 0;
        for (int s = 0; s < 32; s += 8) d += std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255));
        return d;
    };
    auto tinted = [](std::uint32_t pixel, engine::Color3B t) {
        auto channel = [&](int shift, std::uint8_t by) {
            return static_cast<std::uint32_t>((((pixel >> shift) & 255) * by + 127) / 255) << shift;
        };
        return (pixel & 0xFF000000u) | channel(16, t.r) | channel(8, t.g) | channel(0, t.b);
    };
    // Slides whose floor is flat across, so that their bottom row is all earth.
    for (int level : {1, 2}) {
        const int slide = 1;
        SCOPED_TRACE(groundFrameName(level, slide));
        const Sheet sheet = readSheet(dir, groundSheetName(level, slide));
        const Image tex(sheet.texture);
        const Frame& ground = sheet.frames.at(groundFrameName(level, slide));
        // The foundation's top row covers slide y 119..120, the same as the ground's bottom row.
        double sum = 0;
        for (int x = 0; x < 384; ++x) {
            ASSERT_EQ(frameAlpha(tex, ground, x, ground.h - 1), 255) << "x " << x;
            sum += channelDiff(framePixel(tex, ground, x, ground.h - 1),
                               tinted(framePixel(commonTex, foundation, x, 0), foundationTint(level)));
        }
        EXPECT_LT(sum / 384, 6.0);
    }
    // Across the tile edge the colours change no more than between neighbouring columns inside.
    double edge = 0, inner = 0;
    for (int y = 0; y < foundation.h; ++y) {
        edge += channelDiff(framePixel(commonTex, foundation, 383, y), framePixel(commonTex, foundation, 0, y));
        inner += channelDiff(framePixel(commonTex, foundation, 191, y), framePixel(commonTex, foundation, 192, y));
    }
    EXPECT_LT(edge, inner * 2 + 6.0 * foundation.h);
}

// Each level's ground has a look of its own: the grass on top and the earth
// under it are other colours in level 2 than in level 1 (mean colours over
// every ground picture of the level).
TEST(GroundPictures, EachLevelHasALookOfItsOwn) {
    struct Mean {
        double r = 0, g = 0, b = 0;
        long n = 0;
        void add(std::uint32_t p) {
            r += (p >> 16) & 255, g += (p >> 8) & 255, b += p & 255;
            ++n;
        }
        double distance(const Mean& o) const {
            return std::abs(r / n - o.r / o.n) + std::abs(g / n - o.g / o.n) + std::abs(b / n - o.b / o.n);
        }
    };
    Mean grass[2], earth[2];
    GroundPictures pictures;
    for (const Slide& s : slidesWithLayouts()) {
        const auto [f, tex] = pictures.of(s);
        for (int x = 0; x < f.w; ++x) {
            int top = 0;
            while (top < f.h && frameAlpha(tex, f, x, top) < 255) ++top;
            if (top + 1 < f.h) grass[s.level - 1].add(framePixel(tex, f, x, top + 1));
            for (int y = top + 12; y < f.h; y += 3) earth[s.level - 1].add(framePixel(tex, f, x, y));
        }
    }
    ASSERT_GT(grass[0].n, 1000);
    ASSERT_GT(earth[1].n, 1000);
    EXPECT_GT(grass[0].distance(grass[1]), 90) << "the grass looks the same";
    EXPECT_GT(earth[0].distance(earth[1]), 40) << "the earth looks the same";
}

TEST(GeneratedSounds, EveryEffectDecodesShortAndUnclipped) {
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_MP3);
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    for (const char* name : {SOUND_CLICK_BUTTON, SOUND_COLLIDING, SOUND_SCORING, SOUND_TOUCH_SCREEN}) {
        SCOPED_TRACE(name);
        Mix_Chunk* chunk = Mix_LoadWAV((kAssets + "/" + name).c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        ASSERT_EQ(format, AUDIO_S16SYS);
        const std::size_t samples = chunk->alen / 2;
        const double seconds = static_cast<double>(samples) / channels / freq;
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, 1.0);
        const auto* pcm = reinterpret_cast<const Sint16*>(chunk->abuf);
        int peak = 0;
        for (std::size_t i = 0; i < samples; ++i) peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
        EXPECT_GT(peak, 32767 / 8) << "almost silent";
        EXPECT_LT(peak, 32767 * 99 / 100) << "clipped";
        // Faded in and out: the very first and last samples are quiet.
        EXPECT_LT(std::abs(static_cast<int>(pcm[0])), 32767 / 20);
        EXPECT_LT(std::abs(static_cast<int>(pcm[samples - 1])), 32767 / 20);
        // The decoder dropped the encoder's delay and padding as the file's
        // info frame told it: the effect is as long as it was synthesised
        // and sounds (above -50 dB) within 2 ms of its start.
        const std::string file = name;
        const std::vector<float> source =
            assetgen::synthesise(file.substr(file.rfind('/') + 1, file.rfind('.') - file.rfind('/') - 1));
        EXPECT_EQ(samples, source.size());
        std::size_t first = 0;
        while (first < samples && std::abs(static_cast<int>(pcm[first])) < 100) ++first;
        EXPECT_LE(first, static_cast<std::size_t>(freq) * 2 / 1000);
        Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
}

// The installable page's icons: a rounded tile with clear corners, and a
// maskable one that fills its square to the edge (launchers cut their own shape).
TEST(GeneratedIcons, PlainTilesAndFullMaskableSquaresAtTheirSizes) {
    struct Case {
        const char* name;
        int size;
        bool maskable;
    } cases[] = {{"icon-32.png", 32, false},
                 {"icon-192.png", 192, false},
                 {"icon-512.png", 512, false},
                 {"icon-maskable-192.png", 192, true},
                 {"icon-maskable-512.png", 512, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image icon(kAssets + "/icons/" + c.name);
        ASSERT_EQ(icon.width, c.size);
        ASSERT_EQ(icon.height, c.size);
        const int last = c.size - 1, mid = c.size / 2;
        for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
            EXPECT_EQ(icon.alpha(x, y), c.maskable ? 255 : 0) << "corner " << x << "," << y;
        for (auto [x, y] : {std::pair{mid, 0}, {0, mid}, {mid, mid}, {last, mid}, {mid, last}})
            EXPECT_EQ(icon.alpha(x, y), 255) << "at " << x << "," << y;
        if (!c.maskable) continue;
        int clear = 0;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) clear += icon.alpha(x, y) < 255;
        EXPECT_EQ(clear, 0);
    }
}

TEST(Generator, SameSourcesGiveTheSameBytes) {
    const fs::path again = fs::temp_directory_path() / ("pelmora-assetgen-again-" + std::to_string(::getpid()));
    fs::remove_all(again);
    // One picture set: the others are the same drawing at another scale.
    const std::string command = std::string(PELMORA_ASSETGEN) + " --set res_small " + again.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::size_t compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(again)) {
        if (!entry.is_regular_file()) continue;
        const fs::path rel = fs::relative(entry.path(), again);
        auto slurp = [](const fs::path& p) {
            std::ifstream in(p, std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            return s.str();
        };
        EXPECT_TRUE(slurp(entry.path()) == slurp(fs::path(kAssets) / rel)) << rel << " differs between two runs";
        ++compared;
    }
    EXPECT_GE(compared, 10u + 4u + 4u + 1u);  // 5 sheets and textures, 4 sounds, 4 icons, the preview
    EXPECT_FALSE(fs::exists(again / "res_large"));
    fs::remove_all(again);
}

// --- the packer and the sheet writer on cases of their own ---------------------------

namespace {
assetgen::SheetFrame patterned(int index, int w, int h) {
    // Opaque, and different at every pixel, so a wrong turn or offset shows.
    assetgen::SheetFrame f;
    f.name = "frame_" + std::to_string(index) + ".png";
    f.bitmap.width = w;
    f.bitmap.height = h;
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u)
            f.bitmap.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(index) << 16 |
                                      static_cast<std::uint32_t>(v) << 8 | static_cast<std::uint32_t>(u));
    return f;
}
}  // namespace

// Long strips that fill two columns upright leave a column at the side that
// only turned strips fit, as the large level sheets do; the written texture
// must give back every picture upright through the sheet's own description.
TEST(SheetWriter, TurnsStripsIntoTheSpaceLeftAndWritesThemBackUpright) {
    const fs::path dir = fs::temp_directory_path() / ("pelmora-sheet-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<assetgen::SheetFrame> frames;
    // Upright, 256 x 256 holds 16 of these; the other three only fit turned.
    for (int i = 0; i < 19; ++i) frames.push_back(patterned(i, 96, 28));
    frames.push_back(patterned(19, 5, 3));
    assetgen::Packing packing;
    std::string error;
    ASSERT_TRUE(assetgen::writeSheet(dir.string(), "strips.plist", frames, packing, error, 256)) << error;
    EXPECT_LE(packing.width, 256);
    EXPECT_LE(packing.height, 256);
    const auto turned = std::count_if(packing.places.begin(), packing.places.end(),
                                      [](const assetgen::Placement& p) { return p.rotated; });
    EXPECT_GT(turned, 0);

    const Sheet sheet = readSheet(dir.string(), "strips.plist");
    const Image tex(sheet.texture);
    ASSERT_EQ(sheet.frames.size(), frames.size());
    for (const assetgen::SheetFrame& original : frames) {
        const Frame& f = sheet.frames.at(original.name);
        ASSERT_EQ(f.w, original.bitmap.width);
        ASSERT_EQ(f.h, original.bitmap.height);
        for (int v = 0; v < f.h; ++v)
            for (int u = 0; u < f.w; ++u)
                ASSERT_EQ(framePixel(tex, f, u, v),
                          original.bitmap.pixels[static_cast<std::size_t>(v * f.w + u)])
                    << original.name << (f.rotated ? " (turned)" : "") << " at " << u << "," << v;
        // The edge is repeated one pixel out, so filtering never reaches a neighbour.
        if (f.x > 0) {
            EXPECT_EQ(tex.at(f.x - 1, f.y), tex.at(f.x, f.y)) << original.name;
        }
    }
    fs::remove_all(dir);
}

TEST(SheetWriter, RefusesASheetThatCannotFitAndNamesIt) {
    std::vector<assetgen::SheetFrame> frames(3);
    for (assetgen::SheetFrame& f : frames) {
        f.name = "big.png";
        f.bitmap.width = 200;  // sizes only: the writer gives up before it touches pixels
        f.bitmap.height = 150;
    }
    assetgen::Packing packing;
    std::string error;
    EXPECT_FALSE(assetgen::writeSheet(fs::temp_directory_path().string(), "level_9_9.plist", frames, packing, error, 256));
    EXPECT_NE(error.find("level_9_9.plist"), std::string::npos) << error;
    EXPECT_NE(error.find("256 x 256"), std::string::npos) << error;
}

// A picture of few colours, with soft edges, goes through the palette and
// comes back the same to the eye: within a few levels at every pixel, its
// clear pixels still clear, and stored with a palette (colour type 3).
TEST(SheetWriter, PaletteTexturesKeepTheLookAndSayWhenPngquantIsMissing) {
    const fs::path dir = fs::temp_directory_path() / ("pelmora-palette-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    assetgen::SheetFrame disc;
    disc.name = "disc.png";
    disc.bitmap.width = disc.bitmap.height = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double r = std::hypot(x - 31.5, y - 31.5);
            const auto a = static_cast<std::uint32_t>(std::clamp((28.0 - r) * 255.0, 0.0, 255.0));
            const std::uint32_t red = 170 * a / 255, green = (x < 32 ? 106 : 204) * a / 255, blue = 60 * a / 255;
            disc.bitmap.pixels.push_back(a << 24 | red << 16 | green << 8 | blue);
        }
    assetgen::Packing packing;
    std::string error;
    ASSERT_TRUE(assetgen::writeSheet(dir.string(), "disc.plist", {disc}, packing, error, 256,
                                     assetgen::PngKind::Palette))
        << error;
    const Sheet sheet = readSheet(dir.string(), "disc.plist");
    std::ifstream png(sheet.texture, std::ios::binary);
    char header[26] = {};
    png.read(header, sizeof header);
    EXPECT_EQ(header[25], 3) << "not stored with a palette";
    const Image tex(sheet.texture);
    const Frame& f = sheet.frames.at("disc.png");
    int worst = 0;
    for (int v = 0; v < 64; ++v)
        for (int u = 0; u < 64; ++u) {
            const std::uint32_t want = disc.bitmap.pixels[static_cast<std::size_t>(v * 64 + u)];
            const std::uint32_t got = framePixel(tex, f, u, v);
            if ((want >> 24) == 0) {
                ASSERT_EQ(got >> 24, 0u) << u << "," << v;
            }
            for (int s = 0; s < 32; s += 8)
                worst = std::max(worst, std::abs(static_cast<int>((want >> s) & 255) - static_cast<int>((got >> s) & 255)));
        }
    EXPECT_LE(worst, 8);

    // Without pngquant on the PATH the writer says what is missing.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", dir.c_str(), 1);
    const bool quantised = assetgen::quantisePng(sheet.texture, error);
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(quantised);
    EXPECT_NE(error.find("pngquant"), std::string::npos) << error;
    fs::remove_all(dir);
}
