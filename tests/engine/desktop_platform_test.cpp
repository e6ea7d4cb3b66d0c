// Installing the desktop platform without a display: the settings folder, the
// locale, the text measurer and the sound backend are set up, and shutting
// down gives everything back.
#include <cstdlib>
#include <filesystem>

#include "desktop_support.h"

using namespace engine;

namespace {

/// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : _name(name) {
        if (const char* old = std::getenv(name)) {
            _old = old;
            _had = true;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (_had)
            setenv(_name, _old.c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    const char* _name;
    std::string _old;
    bool _had = false;
};

TEST(DesktopPlatform, InstallSetsUpTheDeviceAndShutdownGivesItBack) {
    enginetest::TempDir home("desktop-platform");
    const std::string oldFolder = SettingsStore::instance().getFolder();
    {
        ScopedEnv data("XDG_DATA_HOME", home.path().string());
        ScopedEnv language("LANGUAGE", "zh_CN");
        platform::Config config;
        config.organisation = "pelmora-tests";
        config.app = "platform";
        config.fontFamilies = desktoptest::kTestFontFamilies;
        ASSERT_TRUE(platform::install(config));

        // The user's preference folder of the app, made on the way.
        const std::filesystem::path folder = SettingsStore::instance().getFolder();
        EXPECT_EQ(folder.filename(), "platform");
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_EQ(folder.string().rfind(home.path().string(), 0), 0u) << folder;
        // SDL's preferred locale.
        EXPECT_EQ(Device::getLanguageCode(), "zh");
        // Real fonts measure text.
        ASSERT_NE(TextMeasurer::installed(), nullptr);
        EXPECT_GT(TextMeasurer::installed()->measure("Hello", 20).width, 30);
        // The suite runs with SDL's dummy audio driver, so the mixer opens.
        if (const char* driver = std::getenv("SDL_AUDIODRIVER"); driver && std::string(driver) == "dummy") {
            EXPECT_FALSE(SoundEffectPlayer::instance().isSilentBackend());
        }

        platform::shutdown();
        EXPECT_EQ(TextMeasurer::installed(), nullptr);
        EXPECT_TRUE(SoundEffectPlayer::instance().isSilentBackend());
        EXPECT_EQ(SDL_WasInit(0), 0u);
    }
    SettingsStore::instance().setFolder(oldFolder);
}

}  // namespace
