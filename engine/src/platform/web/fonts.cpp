// Web fonts: the files that ship with the page (subset to the game's texts
// at build time), listed with their families in fonts/fonts.txt.

#include <fstream>
#include <sstream>

#include "engine/file_utils.h"
#include "platform_backend.h"

namespace engine::platform::backend {

std::vector<sdl::FontFile> fontFiles(const std::vector<std::string>& families) {
    const std::string folder = FileUtils::instance().getAssetRoot() + "/fonts/";
    std::vector<sdl::FontFile> listed;
    std::ifstream in(folder + "fonts.txt");
    std::string line;
    while (std::getline(in, line)) {
        // "file<TAB>family"; the font itself says which characters it has.
        const auto tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
        sdl::FontFile f;
        f.file = folder + line.substr(0, tab);
        f.family = line.substr(tab + 1);
        listed.push_back(std::move(f));
    }
    // The families asked for first, in their order; the rest as listed.
    std::vector<sdl::FontFile> files;
    std::vector<bool> taken(listed.size(), false);
    for (const std::string& family : families)
        for (std::size_t i = 0; i < listed.size(); ++i)
            if (!taken[i] && listed[i].family == family) {
                files.push_back(listed[i]);
                taken[i] = true;
            }
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (!taken[i]) files.push_back(listed[i]);
    return files;
}

std::string missingFontHint(const std::vector<std::string>&, const std::string&) { return "the page's fonts/fonts.txt lists none that opens"; }

void releaseFonts() {}

}  // namespace engine::platform::backend
