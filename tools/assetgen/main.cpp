// pelmora-assetgen [--set NAME] OUTPUT_DIR
//
// Draws every picture of the game and writes, under OUTPUT_DIR, the three
// resource sets (res_small, res_medium, res_large at 1, 2 and 4 pixels per
// point) with their five sprite sheets each, the four sound effects under
// musics/, the page's icons under icons/, the desktop's icons under hicolor/
// (laid out as the icon theme is, named by the application id), and
// preview.png. The same sources always give the same bytes. With --set,
// only the set NAME of the three, and all the rest: the large set alone
// takes most of the time, and draws with the same code as the small one.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/GameConstants.h"
#include "core/Levels.h"
#include "art.h"
#include "preview.h"
#include "sheet.h"
#include "slides/Course.h"
#include "sound.h"

using namespace assetgen;

namespace {

struct SheetArts {
    std::string name;
    std::vector<FrameArt> frames;
};

struct SetResult {
    std::string error;
    std::vector<std::string> lines;  // one per sheet, for the summary
};

void buildSet(const Resource& set, const std::vector<SheetArts>& sheets, const std::string& root, SetResult& result) {
    const int scale = static_cast<int>(set.size.width / DESIGN_SIZE.width);
    const std::string dir = root + "/" + set.directory;
    for (const SheetArts& sheet : sheets) {
        std::vector<SheetFrame> frames;
        for (const FrameArt& art : sheet.frames) {
            SheetFrame f;
            f.name = art.name;
            if (!renderFrame(art, scale, f.bitmap, result.error)) return;
            frames.push_back(std::move(f));
        }
        Packing packing;
        // The ground pictures are earth and grass, a few colours each, and lose
        // nothing visible to a palette; the common sheet's shaded balls and
        // gradients would show its dithering, so it stays as drawn.
        const PngKind kind = sheet.name == SHEET_COMMON ? PngKind::Lossless : PngKind::Palette;
        if (!writeSheet(dir, sheet.name, frames, packing, result.error, kMaxTextureSide, kind)) return;
        int turned = 0;
        for (const Placement& p : packing.places) turned += p.rotated ? 1 : 0;
        char line[160];
        std::snprintf(line, sizeof line, "%s/%s: %zu frames, %d x %d%s", set.directory, sheet.name.c_str(),
                      frames.size(), packing.width, packing.height,
                      turned ? (" (" + std::to_string(turned) + " turned)").c_str() : "");
        result.lines.push_back(line);
    }
}

void writeIcons(const std::string& dir, const std::vector<FrameArt>& arts, std::string& error) {
    for (const FrameArt& art : arts) {
        const std::string path = dir + "/" + art.name;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        Bitmap bitmap;
        if (!renderFrame(art, 1, bitmap, error) || !writePng(path, bitmap, error)) return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Resource allSets[] = {RESOURCE_SMALL, RESOURCE_MEDIUM, RESOURCE_LARGE};
    std::vector<Resource> sets(std::begin(allSets), std::end(allSets));
    if (argc == 4 && std::strcmp(argv[1], "--set") == 0) {
        sets.clear();
        for (const Resource& set : allSets)
            if (std::strcmp(set.directory, argv[2]) == 0) sets.push_back(set);
        if (sets.empty()) {
            std::fprintf(stderr, "pelmora-assetgen: no picture set is named \"%s\" (res_small, res_medium, res_large)\n",
                         argv[2]);
            return 2;
        }
    } else if (argc != 2) {
        std::fprintf(stderr, "usage: pelmora-assetgen [--set NAME] OUTPUT_DIR\n");
        return 2;
    }
    if (argv[argc - 1][0] == '-') {
        std::fprintf(stderr, "usage: pelmora-assetgen [--set NAME] OUTPUT_DIR\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const std::string root = argv[argc - 1];
    try {
        for (const Resource& set : sets) std::filesystem::create_directories(root + "/" + set.directory);
        std::filesystem::create_directories(root + "/musics");
        std::filesystem::create_directories(root + "/icons");
    } catch (const std::filesystem::filesystem_error& e) {
        std::fprintf(stderr, "pelmora-assetgen: cannot create the output folders under %s: %s\n", root.c_str(), e.what());
        return 1;
    }

    std::vector<SheetArts> sheets;
    sheets.push_back({SHEET_COMMON, commonFrameArts()});
    // The common list must be exactly the frames the game asks for.
    const auto& common = sheets.front().frames;
    bool same = common.size() == std::size(COMMON_FRAMES);
    for (std::size_t i = 0; same && i < common.size(); ++i) same = common[i].name == COMMON_FRAMES[i];
    if (!same) {
        std::fprintf(stderr, "pelmora-assetgen: the drawn common frames do not match COMMON_FRAMES\n");
        return 1;
    }
    for (const char* name : {SHEET_LEVEL_1_1, SHEET_LEVEL_1_2, SHEET_LEVEL_2_1, SHEET_LEVEL_2_2})
        sheets.push_back({name, {}});
    std::vector<PreviewSlide> previewSlides;
    for (int level = 1; level <= 2; ++level) {
        for (int n = 1; n <= levelSlideCount(level); ++n) {
            const SlideLayout* layout = courseSlideLayout(level, n);
            if (!layout) continue;
            FrameArt art;
            std::string error;
            if (!groundFrameArt(*layout, art, error)) {
                std::fprintf(stderr, "pelmora-assetgen: %s\n", error.c_str());
                return 1;
            }
            const std::string sheetName = groundSheetName(level, n);
            SheetArts* sheet = nullptr;
            for (SheetArts& s : sheets)
                if (s.name == sheetName) sheet = &s;
            if (!sheet) {
                std::fprintf(stderr, "pelmora-assetgen: slide %d_%02d belongs to the unknown sheet \"%s\"\n", level, n,
                             sheetName.c_str());
                return 1;
            }
            sheet->frames.push_back(art);
            previewSlides.push_back({layout, art});
        }
    }

    // The three sets and the sounds are independent: make them side by side.
    std::vector<SetResult> results(sets.size());
    std::string soundError;
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < sets.size(); ++i)
        workers.emplace_back([&, i] { buildSet(sets[i], sheets, root, results[i]); });
    workers.emplace_back([&] { writeSounds(root, soundError); });
    std::string iconError;
    workers.emplace_back([&] {
        writeIcons(root + "/icons", iconArts(), iconError);
        // Installed straight into the icon theme: an icon of an older name
        // left here would be installed beside the new one.
        std::error_code ec;
        std::filesystem::remove_all(root + "/hicolor", ec);
        if (iconError.empty()) writeIcons(root + "/hicolor", themeIconArts(PELMORA_APP_ID), iconError);
    });
    std::string previewError;
    const bool previewOk = writePreview(root + "/preview.png", sheets.front().frames, previewSlides, previewError);
    for (std::thread& t : workers) t.join();

    bool ok = true;
    for (const SetResult& r : results) {
        for (const std::string& line : r.lines) std::printf("  %s\n", line.c_str());
        if (!r.error.empty()) {
            std::fprintf(stderr, "pelmora-assetgen: %s\n", r.error.c_str());
            ok = false;
        }
    }
    for (const std::string* error : {&soundError, &iconError}) {
        if (error->empty()) continue;
        std::fprintf(stderr, "pelmora-assetgen: %s\n", error->c_str());
        ok = false;
    }
    if (!previewOk) {
        std::fprintf(stderr, "pelmora-assetgen: %s\n", previewError.c_str());
        ok = false;
    }
    // Let go of cairo's font caches, so that leak checkers see only our own memory.
    cairo_debug_reset_static_data();
    FcFini();
    if (!ok) return 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("pelmora-assetgen: wrote %s in %.2f s\n", root.c_str(), seconds);
    return 0;
}
