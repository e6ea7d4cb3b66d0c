// ALSA prints its own error lines on the console while SDL looks for a sound
// device that is not there ("cannot find card '0'", "Unknown PCM default"):
// ten lines that look like a crash before the game says, once, that sound is
// off. While the sound device is probed they are dropped; after it, ALSA
// reports as it always does.

#include <SDL.h>

#include "native.h"

namespace engine::platform::native {

namespace {

using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format,
                                  ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

struct QuietAlsa::Impl {
    void* library = nullptr;
    SetAlsaErrorHandler setHandler = nullptr;
};

QuietAlsa::QuietAlsa() : _impl(std::make_unique<Impl>()) {
    // The library SDL uses (it is shared, so the handler is SDL's too); a
    // system without ALSA has nothing to quieten.
    _impl->library = SDL_LoadObject("libasound.so.2");
    if (!_impl->library) {
        SDL_ClearError();
        return;
    }
    _impl->setHandler =
        reinterpret_cast<SetAlsaErrorHandler>(SDL_LoadFunction(_impl->library, "snd_lib_error_set_handler"));
    if (_impl->setHandler) _impl->setHandler(dropAlsaError);
}

QuietAlsa::~QuietAlsa() {
    if (_impl->setHandler) _impl->setHandler(nullptr);  // ALSA's own handler again
    if (_impl->library) SDL_UnloadObject(_impl->library);
}

}  // namespace engine::platform::native
