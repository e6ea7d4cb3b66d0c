// The mix written to a file through SDL's disk audio driver, for tools that
// check what a run sounds like (clipping, timing) without a sound card.

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "audio_mixer.h"
#include "engine/audio.h"
#include "engine/sound_recording.h"

namespace engine::desktop {

namespace {

/// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : _name(name) {
        if (const char* old = SDL_getenv(name)) _old = old;
        SDL_setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (_old) {
            SDL_setenv(_name, _old->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* _name;
    std::optional<std::string> _old;
};

}  // namespace

struct SoundRecording::Impl {
    sdl::MixerBackend* mixer = nullptr;  // owned by the sound-effect player
};

std::unique_ptr<SoundRecording> SoundRecording::start(const std::string& path, std::string& error) {
    // SDL's disk driver plays on silently when its writes fail, so the file is
    // tried first: a place that takes no bytes (a full disk, /dev/full) is
    // refused here, not found out from an empty recording.
    {
        std::FILE* probe = std::fopen(path.c_str(), "wb");
        bool written = probe && std::fputc(0, probe) != EOF && std::fflush(probe) == 0;
        int why = errno;
        if (probe && std::fclose(probe) != 0 && written) {
            written = false;
            why = errno;
        }
        if (!written) {
            error = "cannot record the sound to " + path + ": " + std::strerror(why);
            return nullptr;
        }
    }
    std::unique_ptr<sdl::MixerBackend> mixer;
    {
        // SDL reads its audio driver's settings when the audio system starts.
        // A buffer of 1024 frames is 23 ms of sound; the driver waits 5 ms
        // between buffers.
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", path);
        ScopedEnv delay("SDL_DISKAUDIODELAY", "5");
        // The driver warns on the console that it writes to a file: that is
        // what was asked for here.
        const SDL_LogPriority priority = SDL_LogGetPriority(SDL_LOG_CATEGORY_AUDIO);
        SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
        std::string whyNot;
        mixer = sdl::MixerBackend::open(whyNot);
        SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, priority);
        if (!mixer) {
            error = "cannot record the sound to " + path + ": " + whyNot;
            return nullptr;
        }
    }
    std::unique_ptr<SoundRecording> recording(new SoundRecording());
    recording->_impl = std::make_unique<Impl>();
    recording->_impl->mixer = mixer.get();
    SoundEffectPlayer::instance().setBackend(std::move(mixer));
    return recording;
}

SoundRecording::~SoundRecording() { SoundEffectPlayer::instance().setBackend(nullptr); }

double SoundRecording::mixedSeconds() const {
    return static_cast<double>(_impl->mixer->mixedFrames()) / _impl->mixer->mixRate();
}

int SoundRecording::mixRate() const { return _impl->mixer->mixRate(); }

void SoundRecording::waitForMix(double seconds) const {
    // A mix that stops moving (the driver could not write) does not hang the
    // tool: after two seconds without progress the wait gives up.
    double last = mixedSeconds();
    Uint64 since = SDL_GetTicks64();
    while (last < seconds) {
        SDL_Delay(1);
        const double now = mixedSeconds();
        if (now > last) {
            last = now;
            since = SDL_GetTicks64();
        } else if (SDL_GetTicks64() - since > 2000) {
            return;
        }
    }
}

}  // namespace engine::desktop
