// Installing the desktop platform without a display: the settings folder, the
// locale, the text measurer and the sound backend are set up, and shutting
// down gives everything back. Without a home folder the settings last for the
// run, said once, and nothing lands where the game was started.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "desktop_support.h"
#include "frame_work.h"

using namespace engine;

namespace {

/// Sets (or, given no value, removes) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : _name(name) {
        if (const char* old = std::getenv(name)) {
            _old = old;
            _had = true;
        }
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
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

TEST(DesktopPlatform, WithoutASoundDeviceTheStartSaysSoOnceAndNothingElse) {
    // ALSA sent to a configuration that is not there finds no device and
    // prints a dozen lines about it, as on a machine with no sound card,
    // whatever this one has. In a fresh process of its own, since the line is
    // said once a run.
    enginetest::TempDir dir("quiet-start");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "alsa", 1);
            setenv("ALSA_CONFIG_PATH", dir.file("absent/asound.conf").c_str(), 1);
            setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
            platform::Config config;
            config.organisation = "pelmora-tests";
            config.app = "quiet-start";
            config.fontFamilies = desktoptest::kTestFontFamilies;
            const bool silent = platform::install(config) && SoundEffectPlayer::instance().isSilentBackend();
            platform::shutdown();
            platform::install(config);  // a second start in the same run says nothing more
            platform::shutdown();
            std::fflush(stderr);
            // The child ran the test from its start and made a folder of its
            // own; _Exit runs no destructor, so it goes now.
            std::filesystem::remove_all(dir.path());
            std::_Exit(silent ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^\\[warning\\] audio: sound is off: no audio device was found\n$");
}

TEST(DesktopPlatform, WithoutAHomeFolderTheSettingsStayInMemoryForTheRun) {
    enginetest::TempDir started("desktop-nohome");
    const std::filesystem::path before = std::filesystem::current_path();
    const std::string oldFolder = SettingsStore::instance().getFolder();
    std::filesystem::current_path(started.path());
    // Neither set, or set to nothing absolute: a folder relative to where the game was started is no home.
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {std::nullopt, std::nullopt}, {std::string(), std::nullopt}, {std::nullopt, std::string("data")},
        {std::string("home"), std::string()}};
    platform::Config config;
    config.organisation = "pelmora-tests";
    config.app = "nohome";
    config.fontFamilies = desktoptest::kTestFontFamilies;
    for (const auto& [home, xdg] : cases) {
        const std::string what = "HOME " + home.value_or("unset") + ", XDG_DATA_HOME " + xdg.value_or("unset");
        ScopedEnv homeVar("HOME", home);
        ScopedEnv dataVar("XDG_DATA_HOME", xdg);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(platform::install(config)) << what;
        auto& store = SettingsStore::instance();
        EXPECT_TRUE(store.isInMemoryOnly()) << what;
        store.setInt("level", 2);
        EXPECT_TRUE(store.flush()) << what;
        store.setBool("silent", true);
        EXPECT_TRUE(store.flush()) << what;
        EXPECT_EQ(store.getInt("level", 1), 2) << what;
        platform::shutdown();
        const std::string said = testing::internal::GetCapturedStderr();
        std::size_t warnings = 0;
        for (std::size_t at = said.find("[warning] settings"); at != std::string::npos;
             at = said.find("[warning] settings", at + 1))
            ++warnings;
        EXPECT_EQ(warnings, 1u) << what << ":\n" << said;
        EXPECT_NE(said.find("kept in memory for this run"), std::string::npos) << what << ":\n" << said;
        EXPECT_TRUE(std::filesystem::is_empty(started.path())) << what;
    }
    std::filesystem::current_path(before);
    SettingsStore::instance().setFolder(oldFolder);
}

TEST(DesktopPlatform, ARelativeDataFolderGivesWayToTheHomeFolder) {
    enginetest::TempDir home("desktop-relative");
    const std::string oldFolder = SettingsStore::instance().getFolder();
    {
        ScopedEnv homeVar("HOME", home.path().string());
        ScopedEnv dataVar("XDG_DATA_HOME", std::string("relative/data"));
        platform::Config config;
        config.organisation = "pelmora-tests";
        config.app = "relative";
        config.fontFamilies = desktoptest::kTestFontFamilies;
        ASSERT_TRUE(platform::install(config));
        EXPECT_EQ(SettingsStore::instance().getFolder(),
                  (home.path() / ".local" / "share" / "pelmora-tests" / "relative").string());
        EXPECT_TRUE(std::filesystem::is_directory(SettingsStore::instance().getFolder()));
        platform::shutdown();
    }
    SettingsStore::instance().setFolder(oldFolder);
}

TEST(DesktopPlatform, ASettingsFolderThatCannotBeMadeIsNamedInTheWarning) {
    // A file where a folder of the path should be: neither SDL nor the
    // engine can make the folder, and the player reads which and why.
    enginetest::TempDir home("desktop-blocked");
    home.write("file", "not a folder");
    const std::string blocked = home.file("file");
    const std::string oldFolder = SettingsStore::instance().getFolder();
    struct Case {
        std::optional<std::string> home, xdg;
        std::string folder;
    };
    const Case cases[] = {
        {home.path().string(), blocked + "/data", blocked + "/data/pelmora-tests/blocked"},
        {blocked, std::string("relative"), blocked + "/.local/share/pelmora-tests/blocked"},
    };
    platform::Config config;
    config.organisation = "pelmora-tests";
    config.app = "blocked";
    config.fontFamilies = desktoptest::kTestFontFamilies;
    for (const Case& c : cases) {
        ScopedEnv homeVar("HOME", c.home);
        ScopedEnv dataVar("XDG_DATA_HOME", c.xdg);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(platform::install(config)) << c.folder;
        EXPECT_TRUE(SettingsStore::instance().isInMemoryOnly()) << c.folder;
        platform::shutdown();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("[warning] settings: cannot make the settings folder " + c.folder + " ("),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("kept in memory for this run"), std::string::npos) << said;
    }
    SettingsStore::instance().setFolder(oldFolder);
}

TEST(FrameWork, ReportsTheFramesSinceTheLastReportAndKeepsTheNewest) {
    platform::FrameWork work;
    for (int ms = 1; ms <= 100; ++ms) work.add(ms);
    EXPECT_EQ(work.report(), "{\"frames\": 100, \"mean_ms\": 50.5000, \"p95_ms\": 95.0000, \"max_ms\": 100.0000}");
    EXPECT_EQ(work.report(), "{\"frames\": 0, \"mean_ms\": 0.0000, \"p95_ms\": 0.0000, \"max_ms\": 0.0000}");
    // More than it keeps: the oldest go (here the ten long frames at the start).
    for (int i = 0; i < 10; ++i) work.add(1000);
    for (int i = 0; i < platform::FrameWork::kKept; ++i) work.add(2);
    EXPECT_EQ(work.report(), "{\"frames\": 1024, \"mean_ms\": 2.0000, \"p95_ms\": 2.0000, \"max_ms\": 2.0000}");
}

}  // namespace
