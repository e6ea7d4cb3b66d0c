#include "engine/audio.h"

#include <algorithm>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

namespace {
/// Plays nothing: the backend without an audio device.
class SilentBackend : public AudioBackend {
public:
    bool preload(const std::string&) override { return true; }
    int play(const std::string&, bool, float, float, float) override { return ++_next; }

private:
    int _next = 0;
};
}  // namespace

SoundEffectPlayer& SoundEffectPlayer::instance() {
    static SoundEffectPlayer player;
    return player;
}

SoundEffectPlayer::SoundEffectPlayer() : _backend(std::make_unique<SilentBackend>()) {}

void SoundEffectPlayer::setBackend(std::unique_ptr<AudioBackend> backend) {
    _silentBackend = backend == nullptr;
    _backend = backend ? std::move(backend) : std::make_unique<SilentBackend>();
}

bool SoundEffectPlayer::preloadEffect(const std::string& file) {
    if (_logging) _preloadLog.push_back(file);
    const std::string path = FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) {
        if (std::find(_reportedMissing.begin(), _reportedMissing.end(), file) == _reportedMissing.end()) {
            _reportedMissing.push_back(file);
            logError("audio", FileUtils::isSafeRelativeName(file) ? "sound file not found: " + file
                                                                  : "sound file \"" + file + "\" refused: not a plain relative name");
        }
        return false;
    }
    return _backend->preload(path);
}

int SoundEffectPlayer::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    if (_logging) _playLog.push_back(file);
    const std::string path = FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) {
        if (std::find(_reportedMissing.begin(), _reportedMissing.end(), file) == _reportedMissing.end()) {
            _reportedMissing.push_back(file);
            logError("audio", FileUtils::isSafeRelativeName(file) ? "sound file not found: " + file
                                                                  : "sound file \"" + file + "\" refused: not a plain relative name");
        }
        return -1;
    }
    return _backend->play(path, loop, pitch, pan, gain);
}

void SoundEffectPlayer::clearLogs() {
    _playLog.clear();
    _preloadLog.clear();
}

}  // namespace engine
