#pragma once
// The shared sound-effect player. Its backend is the desktop front end's mixer,
// or, without an audio device, a silent one that keeps a record of the calls.

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Full path; false when the file cannot be loaded.
    virtual bool preload(const std::string& fullPath) = 0;
    /// Returns an effect id (negative on failure).
    virtual int play(const std::string& fullPath, bool loop, float pitch, float pan, float gain) = 0;
};

class SoundEffectPlayer {
public:
    static SoundEffectPlayer& instance();

    /// Looks the file up through the search path; false (reported once per name) when missing.
    bool preloadEffect(const std::string& file);
    /// Plays once or looping; returns the effect id or -1.
    int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                   float gain = 1.0f);

    /// Replaces the backend (owned). Null installs the silent one.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    bool isSilentBackend() const { return _silentBackend; }

    /// Tests and tools: keep a record of every preload and play request, by file
    /// name as asked. Off by default, so the game keeps nothing per sound.
    void setLogging(bool on) { _logging = on; }
    const std::vector<std::string>& getPlayLog() const { return _playLog; }
    const std::vector<std::string>& getPreloadLog() const { return _preloadLog; }
    void clearLogs();

private:
    SoundEffectPlayer();
    std::unique_ptr<AudioBackend> _backend;
    bool _silentBackend = true;
    bool _logging = false;
    std::vector<std::string> _playLog;
    std::vector<std::string> _preloadLog;
    std::vector<std::string> _reportedMissing;
};

}  // namespace engine
