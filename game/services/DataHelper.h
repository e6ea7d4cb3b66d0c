#pragma once
// The two values the game keeps between runs, in the engine's settings store.
// Every write is flushed at once, so a change survives the app being killed.

#include <optional>

#include "core/GameDefines.h"

class DataHelper {
public:
    /// "silent", false (sound on) when absent.
    static bool getSilent();
    static void setSilent(bool silent);
    /// "level", 1 when absent. May hold any integer if the file was edited by hand.
    static int getLevel();
    static void setLevel(GameLevel level);
    /// While set, the level is kept here instead of in the settings (the game
    /// playing itself saves nothing); getLevel starts from the given one.
    static void keepLevelInMemory(std::optional<GameLevel> start);

    static constexpr const char* KEY_SILENT = "silent";
    static constexpr const char* KEY_LEVEL = "level";
};
