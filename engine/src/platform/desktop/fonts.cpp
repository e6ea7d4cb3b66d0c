// Desktop fonts: whatever fontconfig finds installed.

#include "native/native.h"
#include "platform_backend.h"

namespace engine::platform::backend {

std::vector<sdl::FontFile> fontFiles(const std::vector<std::string>& families) {
    return native::fontconfigFiles(families);
}

std::string missingFontHint() { return "install fonts-dejavu-core, fonts-dejavu-extra and fonts-wqy-microhei"; }

void releaseFonts() { native::releaseFontconfig(); }

}  // namespace engine::platform::backend
