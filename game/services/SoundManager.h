#pragma once
// The game's four sound effects and the sound switch.

namespace engine {
class SoundEffectPlayer;
}

class SoundManager {
public:
    /// Created on first use: the silent flag is read from the settings once and
    /// the four effects are preloaded.
    static SoundManager* getInstance();
    virtual ~SoundManager();

    bool getSilent() const { return _silent; }
    /// Switches sound and saves the choice at once.
    void setSilent(bool silent);

    void speakClickButton();
    void speakColliding();
    void speakScoring();
    void speakTouchScreen();
    /// How many clicks have sounded since the start (not counting those made
    /// with sound off): lets a harness hear a button press it cannot listen to.
    static int getClicksSpoken() { return s_clicksSpoken; }

protected:
    SoundManager() = default;
    bool init();

private:
    void speak(const char* file);

    bool _silent = false;
    engine::SoundEffectPlayer* _player = nullptr;  // the engine's shared player, not owned

    static SoundManager* s_instance;
    static int s_clicksSpoken;
};
