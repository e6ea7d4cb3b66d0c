/*
 * Plays the sound effects through the engine's shared player, behind a single switch. The first
 * getInstance() copies the saved switch into _silent and preloads the files; after that every
 * speak method goes through speak(), which drops the request while _silent is set. setSilent()
 * changes the copy and the saved setting together, so the settings are not read again for each
 * sound.
 */
#include "services/SoundManager.h"

#include <new>

#include "core/GameConstants.h"
#include "engine/audio.h"
#include "services/DataHelper.h"

SoundManager* SoundManager::s_instance = nullptr;
int SoundManager::s_clicksSpoken = 0;

SoundManager* SoundManager::getInstance() {
    if (!s_instance) {
        SoundManager* manager = new (std::nothrow) SoundManager();
        if (!manager) return nullptr;
        s_instance = manager;  // set before initialising, as the resource manager does
        manager->init();
    }
    return s_instance;
}

SoundManager::~SoundManager() {
    if (s_instance == this) s_instance = nullptr;
}

bool SoundManager::init() {
    _silent = DataHelper::getSilent();
    _player = &engine::SoundEffectPlayer::instance();
    for (const char* file : {SOUND_CLICK_BUTTON, SOUND_COLLIDING, SOUND_SCORING, SOUND_TOUCH_SCREEN})
        _player->preloadEffect(file);
    return true;
}

void SoundManager::setSilent(bool silent) {
    _silent = silent;
    DataHelper::setSilent(silent);
}

void SoundManager::speak(const char* file) {
    if (_silent || !_player) return;
    _player->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void SoundManager::speakClickButton() {
    // Repeats the test in speak() and must stay in step with it, or clicks that were never passed
    // to the player would be counted.
    if (!_silent && _player) ++s_clicksSpoken;
    speak(SOUND_CLICK_BUTTON);
}
void SoundManager::speakColliding() { speak(SOUND_COLLIDING); }
void SoundManager::speakScoring() { speak(SOUND_SCORING); }
void SoundManager::speakTouchScreen() { speak(SOUND_TOUCH_SCREEN); }
