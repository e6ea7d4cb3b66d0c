/*
 * Supplies the game's texts, picture names and sprite sheets from one shared object, made at the
 * first getInstance call. Its init loads the common sheet and picks one of two language tables,
 * whose entries it copies into its own fields. The sheets of a level are loaded separately by
 * cacheLevel, before that level builds its slides. Frame names are looked up on each call, and
 * those of the sound button depend on the current silent state.
 */
#include "services/ResManager.h"

#include <new>

#include "engine/device.h"
#include "engine/sprite.h"
#include "services/SoundManager.h"

namespace {

/// Every text the player reads, in one language.
struct Texts {
    // Both tables below fill these fields by position, and all have the same type, so a field
    // moved here but not there still compiles and shows the wrong text.
    const char* start;
    const char* tipTap;
    const char* winLevel;
    const char* winFinal;
    const char* nextLevel;
    const char* retry;
    const char* replay;
    const char* end;
    const char* victory;
    const char* lost;
    const char* noCandy;
    const char* formatLevel;
    // Takes the score, then the goal: 3 of 12 reads "3 / 12+".
    const char* formatScore;
    const char* formatKm;
    const char* formatKmTip;
    const char* formatCandyTip;
    // Takes the candies eaten, then the number needed; this is the singular wording and the next
    // field the plural.
    const char* formatLostCandy;
    const char* formatLostCandys;
    const char* formatLostKm;
};

// The English loss texts start with "Lost" and a full-width "！".
constexpr Texts kEnglish{
    "Start",
    "Tap screen to jump up",
    "Great, you have won! Next level is more fun!",
    "Great, you have won all the levels!",
    "Next Level",
    "Try Again",
    "Play Again",
    "End",
    "Victory",
    "Lost",
    "Lost！You don't eat any candy.",
    "Level %i",
    "%i / %i+",
    "%ikm",
    "Run %ikm",
    "Eat %i candies or more",
    "Lost！Only eat %i candy, less than %i.",
    "Lost！Only eat %i candies, less than %i.",
    "Lost！Haven't run %ikm.",
};

// Placeholders must match the English ones in number and order, since the same arguments go into
// either language. The two candy loss texts are identical because Chinese needs no separate plural
// here.
constexpr Texts kChinese{
    "开始",
    "点击屏幕向上跳动",
    "太棒了，赢了！下一关更有趣！",
    "太棒了，赢了所有关卡了！再玩一回吧！",
    "下一关",
    "再试一次",
    "再玩一回",
    "终点",
    "胜利",
    "失败",
    "输了！一颗糖也没吃到。",
    "第%i关",
    "%i / %i+",
    "%ikm",
    "跑完%ikm",
    "吃够%i颗糖",
    "输了！只吃了%i颗糖，不够%i颗。",
    "输了！只吃了%i颗糖，不够%i颗。",
    "输了！没有跑完%ikm。",
};

}  // namespace

ResManager* ResManager::s_instance = nullptr;

// Returns null if the allocation fails; the pointer then stays unset, so the next call tries
// again.
ResManager* ResManager::getInstance() {
    if (!s_instance) {
        ResManager* manager = new (std::nothrow) ResManager();
        if (!manager) return nullptr;
        s_instance = manager;  // set before initialising, so nothing inside creates a second one
        manager->init();
    }
    return s_instance;
}

ResManager::~ResManager() {
    // Lets a later getInstance make a new manager instead of returning a dead pointer. The
    // comparison keeps the destruction of some other instance from clearing the shared one.
    if (s_instance == this) s_instance = nullptr;
}

bool ResManager::init() {
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(SHEET_COMMON);
    // Only the exact code "zh" selects Chinese; any other language falls back to English.
    _chinese = engine::Device::getLanguageCode() == "zh";
    const Texts& t = _chinese ? kChinese : kEnglish;
    _start = t.start;
    _tipTap = t.tipTap;
    _winLevel = t.winLevel;
    _winFinal = t.winFinal;
    _nextLevel = t.nextLevel;
    _retry = t.retry;
    _replay = t.replay;
    _end = t.end;
    _victory = t.victory;
    _lost = t.lost;
    _noCandy = t.noCandy;
    _formatLevel = t.formatLevel;
    _formatScore = t.formatScore;
    _formatKm = t.formatKm;
    _formatKmTip = t.formatKmTip;
    _formatCandyTip = t.formatCandyTip;
    _formatLostCandy = t.formatLostCandy;
    _formatLostCandys = t.formatLostCandys;
    _formatLostKm = t.formatLostKm;
    return true;
}

// False for a number without a row in the level table, or at the first sheet that fails to load;
// the sheets after it are not tried.
bool ResManager::cacheLevel(int level) {
    const LevelFacts* facts = levelFacts(level);
    if (!facts) return false;
    auto& cache = engine::SpriteFrameCache::instance();
    for (const char* sheet : facts->sheets)
        if (!cache.addSpriteFramesWithFile(sheet)) return false;
    return true;
}

// Asks for the silent state at each call, so a button must fetch its name again after the sound is
// switched.
std::string ResManager::getFrameNameButtonSound() const {
    return SoundManager::getInstance()->getSilent() ? FRAME_BUTTON_SILENT : FRAME_BUTTON_SOUND;
}

std::string ResManager::getFrameNameButtonSoundPressed() const {
    return SoundManager::getInstance()->getSilent() ? FRAME_BUTTON_SILENT_PRESSED : FRAME_BUTTON_SOUND_PRESSED;
}

std::string ResManager::getFrameNameObstacle(ObstacleType type) const {
    switch (type) {
        case OBSTACLE_TYPE_WHITE: return FRAME_OBSTACLE_WHITE;
        case OBSTACLE_TYPE_ORANGE: return FRAME_OBSTACLE_ORANGE;
        default: return {};
    }
}

std::string ResManager::getFrameNameCandy(CandyType type) const {
    // Keeps the index below within the five candy types; anything else gives an empty name.
    if (type < CANDY_TYPE_1 || type > CANDY_TYPE_5) return {};
    // Subtracting the first type makes the index start at 0, whatever number that type has.
    return FRAME_CANDY[type - CANDY_TYPE_1];
}
