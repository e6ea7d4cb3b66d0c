/*
 * Reads and writes the sound and level settings through the engine's store, unless a level held in
 * memory stands in for the stored one.
 */
#include "services/DataHelper.h"

#include "engine/settings.h"

bool DataHelper::getSilent() { return engine::SettingsStore::instance().getBool(KEY_SILENT, false); }

void DataHelper::setSilent(bool silent) {
    auto& store = engine::SettingsStore::instance();
    store.setBool(KEY_SILENT, silent);
    store.flush();
}

namespace {
std::optional<int> inMemory;
}

// Passing nullopt drops the level in memory; getLevel then reads the stored one, untouched by any
// setLevel made meanwhile.
void DataHelper::keepLevelInMemory(std::optional<GameLevel> start) {
    inMemory = start ? std::optional<int>(static_cast<int>(*start)) : std::nullopt;
}

int DataHelper::getLevel() {
    if (inMemory) return *inMemory;
    return engine::SettingsStore::instance().getInt(KEY_LEVEL, GAME_LEVEL_1);
}

void DataHelper::setLevel(GameLevel level) {
    if (inMemory) {
        inMemory = static_cast<int>(level);
        return;
    }
    auto& store = engine::SettingsStore::instance();
    store.setInt(KEY_LEVEL, static_cast<int>(level));
    store.flush();
}
