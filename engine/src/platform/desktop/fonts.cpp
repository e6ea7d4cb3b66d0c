// Desktop fonts: whatever fontconfig finds installed.

#include "native/native.h"
#include "platform_backend.h"

namespace engine::platform::backend {

std::vector<sdl::FontFile> fontFiles(const std::vector<std::string>& families) {
    return native::fontconfigFiles(families);
}

// A non-empty installHint is returned unchanged and the families are not looked at; only when it
// is empty is the hint made from the family names.
std::string missingFontHint(const std::vector<std::string>& families, const std::string& installHint) {
    return installHint.empty() ? native::fontFamiliesHint(families) : installHint;
}

void releaseFonts() { native::releaseFontconfig(); }

}  // namespace engine::platform::backend
