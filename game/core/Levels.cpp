#include "core/Levels.h"

#include <algorithm>
#include <iterator>

namespace {

/// The sheet of slide `number` of `level`; null out of range.
const char* groundSheet(int level, int number) {
    const LevelFacts* facts = levelFacts(level);
    if (!facts || number < 1 || number > facts->slides) return nullptr;
    return facts->sheets[number >= facts->secondSheetStart ? 1 : 0];
}

std::string twoDigits(int n) {
    std::string s = std::to_string(n);
    return n < 10 ? "0" + s : s;
}

}  // namespace

std::string groundSheetName(int level, int number) {
    const char* sheet = groundSheet(level, number);
    return sheet ? sheet : std::string();
}

std::vector<std::string> levelSheets(int level) {
    const LevelFacts* facts = levelFacts(level);
    if (!facts) return {};
    return {std::begin(facts->sheets), std::end(facts->sheets)};
}

std::string groundFrameName(int level, int number) {
    const char* sheet = groundSheet(level, number);
    if (!sheet) return {};
    // A sheet's frames lie in the folder of its name: level_1_2.plist holds res/level_1_2/.
    std::string folder(sheet);
    folder.erase(std::min(folder.size(), folder.rfind('.')));
    return "res/" + folder + "/ground_" + std::to_string(level) + "_" + twoDigits(number) + ".png";
}
