/*
 * Keeps the silent flag and the level in the shared settings store; each setter flushes right
 * after its change instead of leaving that to a later call.
 */
#include "app/DataHelper.h"

#include "engine/settings.h"

bool DataHelper::getSilent() { return engine::SettingsStore::instance().getBool(KEY_SILENT, false); }

void DataHelper::setSilent(bool silent) {
    auto& store = engine::SettingsStore::instance();
    store.setBool(KEY_SILENT, silent);
    store.flush();
}

// GAME_LEVEL_1 is the fallback; a stored number is returned unchecked, so callers must test its
// range.
int DataHelper::getLevel() { return engine::SettingsStore::instance().getInt(KEY_LEVEL, GAME_LEVEL_1); }

void DataHelper::setLevel(GameLevel level) {
    auto& store = engine::SettingsStore::instance();
    store.setInt(KEY_LEVEL, static_cast<int>(level));
    store.flush();
}
