/*
 * Turns a level and a slide number counted from 1 into sheet and ground frame names. Both name
 * functions switch to the second sheet through secondSheetStart, so a frame's folder and its sheet
 * change at the same slide.
 */
#include "core/GameConstants.h"

namespace {
// The first slide number that lives in a level's second sheet.
int secondSheetStart(int level) { return level == 1 ? 22 : 23; }

std::string twoDigits(int n) {
    std::string s = std::to_string(n);
    return n < 10 ? "0" + s : s;
}
}  // namespace

int levelSlideCount(int level) {
    switch (level) {
        case 1: return 32;
        case 2: return 44;
        default: return 0;
    }
}

// An unknown level has 0 slides, so this range test also rejects it, with an empty name.
std::string groundSheetName(int level, int number) {
    if (number < 1 || number > levelSlideCount(level)) return {};
    const bool second = number >= secondSheetStart(level);
    if (level == 1) return second ? SHEET_LEVEL_1_2 : SHEET_LEVEL_1_1;
    return second ? SHEET_LEVEL_2_2 : SHEET_LEVEL_2_1;
}

std::vector<std::string> levelSheets(int level) {
    if (level == 1) return {SHEET_LEVEL_1_1, SHEET_LEVEL_1_2};
    if (level == 2) return {SHEET_LEVEL_2_1, SHEET_LEVEL_2_2};
    return {};
}

// Level 1, slide 22 gives res/level_1_2/ground_1_22.png; level 2, slide 7 gives
// res/level_2_1/ground_2_07.png.
std::string groundFrameName(int level, int number) {
    if (number < 1 || number > levelSlideCount(level)) return {};
    const bool second = number >= secondSheetStart(level);
    const std::string folder = "res/level_" + std::to_string(level) + (second ? "_2/" : "_1/");
    return folder + "ground_" + std::to_string(level) + "_" + twoDigits(number) + ".png";
}
