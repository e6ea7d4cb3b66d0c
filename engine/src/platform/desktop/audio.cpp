// Desktop sound: SDL_mixer on the machine's audio device.

#include "audio_mixer.h"
#include "native/native.h"
#include "platform_backend.h"

namespace engine::platform::backend {

std::unique_ptr<AudioBackend> openAudio(std::string& whyNot) {
    const native::QuietAlsa quiet;  // while the sound device is probed
    return sdl::MixerBackend::open(whyNot);
}

}  // namespace engine::platform::backend
