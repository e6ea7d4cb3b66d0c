#pragma once
// Facts about the device.

#include <functional>
#include <string>

namespace engine {

class Device {
public:
    /// The two-letter code of the device language ("en", "zh", ...), lower case
    /// (three letters for languages that have no two-letter code).
    /// From an override if set, else the platform's preferred locales, else
    /// LC_ALL / LC_MESSAGES / LANG; "en" when nothing tells.
    static std::string getLanguageCode();
    /// Tests and tools: force a locale such as "zh_TW" or "fr"; empty clears it.
    static void setLanguageOverride(const std::string& locale);
    /// The desktop front end installs SDL's preferred-locale lookup here.
    static void setLocaleProvider(std::function<std::string()> provider);
    /// "zh_CN.UTF-8" -> "zh"; "" when the text holds no language.
    static std::string languageFromLocale(const std::string& locale);
};

}  // namespace engine
