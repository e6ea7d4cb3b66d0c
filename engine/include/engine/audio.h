#pragma once
// The shared sound-effect player. Its backend is the desktop front end's mixer,
// or, without an audio device, a silent one that keeps a record of the calls.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Full path; false when the file cannot be loaded.
    virtual bool preload(const std::string& fullPath) = 0;
    /// Returns an effect id (negative on failure). The ranges are
    /// SoundEffectPlayer::playEffect's; a backend clamps what lies outside.
    virtual int play(const std::string& fullPath, bool loop, float pitch, float pan, float gain) = 0;
};

class SoundEffectPlayer {
public:
    static SoundEffectPlayer& instance();

    /// Looks the file up through the search path; false (reported once per name) when missing.
    bool preloadEffect(const std::string& file);
    /// Plays once or looping; returns the effect id or -1.
    ///   pitch  a factor of the playback rate, 1 as recorded; a page plays
    ///          1/16 .. 16, the desktop's mixer every effect at its own pitch
    ///          (it says once that it ignores another)
    ///   pan    -1 (left only) .. 0 (both sides fully) .. 1 (right only)
    ///   gain   0 (silent) .. 1 (as recorded)
    /// Values outside a range are clamped to it.
    int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                   float gain = 1.0f);

    /// Replaces the backend; the player owns it. Null installs the silent one.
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
    /// Each effect's file as found, by name: a tap's sound looked its file up
    /// on every play (a search of the folders, a stat each), a sixth of a
    /// tap's frame on a slow phone's page.
    std::unordered_map<std::string, std::string> _found;
    unsigned _foundIn = 0;  ///< the files' revision they were found in
    /// The full path of `file` (empty when missing, reported once per name).
    const std::string& find(const std::string& file);
};

}  // namespace engine
