#pragma once
// The spine of the game: the course's slides and the facts of each level,
// each written once, here. Everything that differs from slide to slide or
// from level to level is expanded from these two, so that adding a slide or
// changing a level's speed is one edit:
//
// - PELMORA_COURSE_SLIDES, an X-macro list: X(level, number) for every slide
//   in course order, the number in two digits as the class names it
//   (Slide_1_07). A list of tokens rather than a table of values, because the
//   names of classes and members are made from it: the slide classes
//   (slides/CourseSlides.h), the course table that builds a slide by its
//   number (slides/Course.cpp), the ground frame getters
//   (ResManager::getFrameNameGround_1_07) and every slide count
//   (levelSlideCount, LevelFacts::slides). A slide listed here and not
//   defined in its unit fails the link; a list out of order fails to compile.
// - LEVELS, a constexpr table with a row per level: its sheets, speed,
//   goals and successor. LevelScene_1 and LevelScene_2 (scenes/) are thin
//   classes over their rows, and the hero's growth limit, the foundation's
//   tint, the sheets looked at on start-up and the ground frame names are
//   read from them.
//
// A third level would take a row here, its slides in the list, their units,
// a class LevelScene_3 and its case in levels::createScene.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/GameConstants.h"
#include "core/GameDefines.h"

#define PELMORA_COURSE_SLIDES(X)                                             \
    X(1, 01) X(1, 02) X(1, 03) X(1, 04) X(1, 05) X(1, 06) X(1, 07) X(1, 08)  \
    X(1, 09) X(1, 10) X(1, 11) X(1, 12) X(1, 13) X(1, 14) X(1, 15) X(1, 16)  \
    X(1, 17) X(1, 18) X(1, 19) X(1, 20) X(1, 21) X(1, 22) X(1, 23) X(1, 24)  \
    X(1, 25) X(1, 26) X(1, 27) X(1, 28) X(1, 29) X(1, 30) X(1, 31) X(1, 32)  \
    X(2, 01) X(2, 02) X(2, 03) X(2, 04) X(2, 05) X(2, 06) X(2, 07) X(2, 08)  \
    X(2, 09) X(2, 10) X(2, 11) X(2, 12) X(2, 13) X(2, 14) X(2, 15) X(2, 16)  \
    X(2, 17) X(2, 18) X(2, 19) X(2, 20) X(2, 21) X(2, 22) X(2, 23) X(2, 24)  \
    X(2, 25) X(2, 26) X(2, 27) X(2, 28) X(2, 29) X(2, 30) X(2, 31) X(2, 32)  \
    X(2, 33) X(2, 34) X(2, 35) X(2, 36) X(2, 37) X(2, 38) X(2, 39) X(2, 40)  \
    X(2, 41) X(2, 42) X(2, 43) X(2, 44)

/// The number of a slide from its two digits: "1##NN - 100" reads 08 without
/// taking it for octal.
#define PELMORA_SLIDE_NUMBER(NN) (1##NN - 100)

/// The slides of `level` in the list (32, 44); 0 for any other level.
constexpr int levelSlideCount(int level) {
    int count = 0;
#define PELMORA_COUNT_SLIDE(L, NN) count += (L) == level ? 1 : 0;
    PELMORA_COURSE_SLIDES(PELMORA_COUNT_SLIDE)
#undef PELMORA_COUNT_SLIDE
    return count;
}

/// What makes one level what it is.
struct LevelFacts {
    GameLevel level;
    /// Slide_L_01 up to Slide_L_<slides>, counted from the list.
    int slides;
    /// The ground pictures of slides 1 to secondSheetStart - 1 are on
    /// sheets[0], the rest on sheets[1], as the art is divided.
    int secondSheetStart;
    /// The level's two ground sheets, loaded before its slides are built.
    const char* sheets[2];
    /// How fast the course scrolls past the hero, points per second.
    float speed;
    /// The distance goal that the bar and the messages show; it decides nothing.
    int expectedKm;
    /// The candies that win at the flag; also the most that make the hero
    /// bigger and his jump stronger.
    int expectedCandy;
    /// Where a win leads: the level saved and built by the message's button.
    GameLevel next;
    /// Each level's ground has a look of its own, but the foundation picture
    /// under every slide is shared: a level's slides tint it by this colour
    /// (white: as drawn), and the level's ground pictures settle into the
    /// same tone at their bottom edge.
    engine::Color3B foundationTint;
};

inline constexpr LevelFacts LEVELS[] = {
    {.level = GAME_LEVEL_1,
     .slides = levelSlideCount(1),
     .secondSheetStart = 22,
     .sheets = {SHEET_LEVEL_1_1, SHEET_LEVEL_1_2},
     .speed = 119.0f,
     .expectedKm = 150,
     .expectedCandy = 12,
     .next = GAME_LEVEL_2,
     .foundationTint = {255, 255, 255}},
    {.level = GAME_LEVEL_2,
     .slides = levelSlideCount(2),
     .secondSheetStart = 23,
     .sheets = {SHEET_LEVEL_2_1, SHEET_LEVEL_2_2},
     .speed = 139.0f,
     .expectedKm = 210,
     .expectedCandy = 18,
     .next = GAME_LEVEL_1,
     .foundationTint = {196, 172, 228}},  // a dusky red-brown earth
};
inline constexpr int LEVEL_COUNT = static_cast<int>(std::size(LEVELS));

/// Whether `level` names a row (a hand-edited settings file may hold any number).
constexpr bool isLevel(int level) { return level >= 1 && level <= LEVEL_COUNT; }

/// The row of `level`; null for a number that names no level.
constexpr const LevelFacts* levelFacts(int level) { return isLevel(level) ? &LEVELS[level - 1] : nullptr; }

/// The candies that count at most on `level`, for the hero's growth and his
/// jump: those that win it (12, 18); 0 for a number that names no level.
constexpr int candyCap(int level) {
    const LevelFacts* facts = levelFacts(level);
    return facts ? facts->expectedCandy : 0;
}

/// The tint of a level's foundation; as drawn for a number that names no level.
constexpr engine::Color3B foundationTint(int level) {
    const LevelFacts* facts = levelFacts(level);
    return facts ? facts->foundationTint : engine::Color3B{255, 255, 255};
}

/// Every sheet the game may need: the common one and each level's, for the
/// look at them all at the start.
inline constexpr auto SHEETS = [] {
    std::array<const char*, 1 + 2 * std::size(LEVELS)> sheets{SHEET_COMMON};
    std::size_t i = 1;
    for (const LevelFacts& facts : LEVELS)
        for (const char* sheet : facts.sheets) sheets[i++] = sheet;
    return sheets;
}();

/// "res/level_1_1/ground_1_07.png" for level 1, number 7; empty out of range.
std::string groundFrameName(int level, int number);
/// The sheet that holds a ground frame ("level_1_1.plist" ...); empty out of range.
std::string groundSheetName(int level, int number);
/// The ground sheets of a level (its row's two); none for a number that names
/// no level. A page may get those of a level that is not played first only
/// after the start.
std::vector<std::string> levelSheets(int level);

namespace levels_check {
// Levels from 1 and, within each, slides from 01, one after another, with a
// row for every level and a level for every row.
constexpr bool courseListInOrder() {
    int level = 0, number = 0;
#define PELMORA_CHECK_SLIDE(L, NN)                                       \
    if ((L) == level && PELMORA_SLIDE_NUMBER(NN) == number + 1) {        \
        ++number;                                                        \
    } else if ((L) == level + 1 && PELMORA_SLIDE_NUMBER(NN) == 1) {      \
        level = (L);                                                     \
        number = 1;                                                      \
    } else {                                                             \
        return false;                                                    \
    }
    PELMORA_COURSE_SLIDES(PELMORA_CHECK_SLIDE)
#undef PELMORA_CHECK_SLIDE
    if (level != LEVEL_COUNT) return false;
    for (int i = 0; i < LEVEL_COUNT; ++i) {
        const LevelFacts& facts = LEVELS[i];
        if (facts.level != i + 1 || !isLevel(facts.next)) return false;
        if (facts.secondSheetStart < 2 || facts.secondSheetStart > facts.slides) return false;
    }
    return true;
}
static_assert(courseListInOrder(), "PELMORA_COURSE_SLIDES and LEVELS disagree (see courseListInOrder)");
}  // namespace levels_check
