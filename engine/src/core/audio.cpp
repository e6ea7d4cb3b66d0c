/*
 * Turns sound file names into full paths and passes them to a replaceable AudioBackend; a silent
 * one stands in until setBackend supplies another. Both preloadEffect and playEffect go through
 * find, which caches paths and logs each missing name once. With logging on, both record the
 * requested name first, so the logs also hold sounds that were not found.
 */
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
    // Noted before the pointer is moved from, since afterwards it would be null in either case.
    _silentBackend = backend == nullptr;
    _backend = backend ? std::move(backend) : std::make_unique<SilentBackend>();
}

const std::string& SoundEffectPlayer::find(const std::string& file) {
    static const std::string kMissing;
    // A changed revision, as after setAssetRoot, can make the same name lead to another file, so
    // every cached path is dropped.
    if (_foundIn != FileUtils::instance().revision()) {
        _found.clear();
        _foundIn = FileUtils::instance().revision();
    }
    const auto known = _found.find(file);
    if (known != _found.end()) return known->second;
    std::string path = FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) {
        // Not kept: a file that comes later is found then.
        if (std::find(_reportedMissing.begin(), _reportedMissing.end(), file) == _reportedMissing.end()) {
            _reportedMissing.push_back(file);
            logError("audio", FileUtils::isSafeRelativeName(file) ? "sound file not found: " + file
                                                                  : "sound file \"" + file + "\" refused: not a plain relative name");
        }
        return kMissing;
    }
    return _found.emplace(file, std::move(path)).first->second;
}

bool SoundEffectPlayer::preloadEffect(const std::string& file) {
    if (_logging) _preloadLog.push_back(file);
    const std::string& path = find(file);
    return !path.empty() && _backend->preload(path);
}

int SoundEffectPlayer::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    if (_logging) _playLog.push_back(file);
    const std::string& path = find(file);
    // A missing file gives -1 without reaching the backend; the silent backend's ids start at 1.
    if (path.empty()) return -1;
    return _backend->play(path, loop, pitch, pan, gain);
}

void SoundEffectPlayer::clearLogs() {
    _playLog.clear();
    _preloadLog.clear();
}

}  // namespace engine
