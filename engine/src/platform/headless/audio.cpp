// Headless sound: none. The silent player keeps a record of what would play;
// a tool that wants to hear the mix records it (desktop::SoundRecording).

#include "platform_backend.h"

namespace engine::platform::backend {

std::unique_ptr<AudioBackend> openAudio(std::string&) { return nullptr; }

}  // namespace engine::platform::backend
