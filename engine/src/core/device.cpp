/*
 * Works out a lower-case language code from three sources in order: the override, the provider,
 * then the environment, with "en" when none names a language. Each raw value passes through
 * languageFromLocale.
 */
#include "engine/device.h"

#include <cctype>
#include <cstdlib>

namespace engine {

namespace {
std::string g_override;
std::function<std::string()> g_provider;

std::string fromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            std::string language = Device::languageFromLocale(value);
            // "C" and "POSIX" name no language: keep looking.
            if (!language.empty()) return language;
        }
    }
    return {};
}
}  // namespace

// Takes the leading letters only: "pt_BR.UTF-8" stops at the underscore and gives "pt", while "C"
// has one letter and gives an empty string.
std::string Device::languageFromLocale(const std::string& locale) {
    std::string code;
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Languages without a two-letter code keep their three letters rather than
    // being cut into some other language's code.
    if (code.size() < 2 || code.size() > 3) return {};
    return code;
}

std::string Device::getLanguageCode() {
    // A set override is final: if it names no language the answer is "en", and neither provider
    // nor environment is asked.
    if (!g_override.empty()) {
        std::string language = languageFromLocale(g_override);
        return language.empty() ? "en" : language;
    }
    if (g_provider) {
        std::string language = languageFromLocale(g_provider());
        if (!language.empty()) return language;
    }
    std::string language = fromEnvironment();
    return language.empty() ? "en" : language;
}

void Device::setLanguageOverride(const std::string& locale) { g_override = locale; }
void Device::setLocaleProvider(std::function<std::string()> provider) { g_provider = std::move(provider); }

}  // namespace engine
