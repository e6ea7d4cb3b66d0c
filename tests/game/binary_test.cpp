// The game's own executable, started as a player would: without a display it
// stops at once and says why, and a broken picture stops the launch with the
// file's name, as a broken sheet does.
#include <gtest/gtest.h>


#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <unistd.h>

#include "../command_output.h"

#ifndef PELMORA_GAME
#define PELMORA_GAME ""
#endif

namespace {

namespace fs = std::filesystem;

using Result = test_support::CommandOutput;  // both streams

class BinaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!*PELMORA_GAME) GTEST_SKIP() << "the game's executable is not built here";
        _dir = fs::temp_directory_path() /
               ("pelmora-binary-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir / "data");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    /// Runs `program` with the environment changes `env` (as `env` takes
    /// them: removals first), its settings in a folder of the test's own, and no sound card.
    /// A game that does not stop is ended after a minute (exit 124).
    Result run(const std::string& program, const std::string& env) const {
        const std::string command = "env " + env + " XDG_DATA_HOME=" + (_dir / "data").string() +
                                    " SDL_AUDIODRIVER=dummy timeout 60 " + program + " 2>&1";
        return test_support::runCommand(command);
    }

    /// The game beside an asset folder of its own whose files are the built
    /// ones (linked), so that one of them can be replaced.
    std::string gameWithOwnAssets() const {
        const fs::path built = PELMORA_GAME;
        const fs::path game = _dir / "game" / built.filename();
        fs::create_directories(game.parent_path());
        std::error_code ec;
        fs::create_hard_link(built, game, ec);
        if (ec) fs::copy_file(built, game);
        for (const auto& folder : fs::directory_iterator(built.parent_path() / "assets")) {
            if (!folder.is_directory()) continue;
            const fs::path mine = game.parent_path() / "assets" / folder.path().filename();
            fs::create_directories(mine);
            for (const auto& file : fs::directory_iterator(folder.path()))
                fs::create_symlink(fs::canonical(file.path()), mine / file.path().filename());
        }
        return game.string();
    }

    fs::path _dir;
};

TEST_F(BinaryTest, WithoutADisplayTheGameStopsAndSaysSo) {
    // No display named, and one named that has no server. Unless the player
    // names a driver that shows nothing, the game does not run unseen.
    for (const char* env : {"-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                            "-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4711"}) {
        const Result r = run(PELMORA_GAME, env);
        EXPECT_EQ(r.exitCode, 1) << env << ":\n" << r.out;
        EXPECT_NE(r.out.find("no display found"), std::string::npos) << env << ":\n" << r.out;
    }
}

TEST_F(BinaryTest, UnknownArgumentsAreNamedOnceAndTheGameStartsAsUsual) {
    // A launcher may append a file or a flag of its own: the game starts as
    // it would without them (here, with no display, up to saying so).
    const std::string noDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
    struct Case {
        const char* args;
        const char* named;
    };
    for (const Case& c : {Case{"--foo", "'--foo'"}, Case{"somefile", "'somefile'"},
                          Case{"--demo -x somefile", "'-x' 'somefile'"}}) {
        const Result r = run(std::string(PELMORA_GAME) + " " + c.args, noDisplay);
        EXPECT_EQ(r.exitCode, 1) << c.args << ":\n" << r.out;
        EXPECT_NE(r.out.find("no display found"), std::string::npos) << c.args << ":\n" << r.out;
        std::size_t warnings = 0;
        for (std::size_t at = r.out.find("[warning] main:"); at != std::string::npos;
             at = r.out.find("[warning] main:", at + 1))
            ++warnings;
        EXPECT_EQ(warnings, 1u) << c.args << ":\n" << r.out;
        EXPECT_NE(r.out.find(c.named), std::string::npos) << c.args << ":\n" << r.out;
        EXPECT_EQ(r.out.find("usage"), std::string::npos) << c.args << ":\n" << r.out;
    }
    // --help answers and starts nothing, whatever else is there.
    for (const char* args : {"--help", "--demo --help", "-h"}) {
        const Result r = run(std::string(PELMORA_GAME) + " " + args, noDisplay);
        EXPECT_EQ(r.exitCode, 0) << args << ":\n" << r.out;
        EXPECT_EQ(r.out.rfind("usage: pelmora", 0), 0u) << args << ":\n" << r.out;
        EXPECT_NE(r.out.find("--demo"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("no display found"), std::string::npos) << args << ":\n" << r.out;
    }
}

TEST_F(BinaryTest, ABrokenPictureStopsTheLaunchNamingTheFile) {
    const std::string game = gameWithOwnAssets();
    const fs::path assets = fs::path(game).parent_path() / "assets";
    auto bytesOf = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string good = bytesOf(assets / "res_small" / "common.png");
    ASSERT_GT(good.size(), 1000u);
    // A whole, good picture that is narrower than every set's common sheet.
    const std::string narrower = bytesOf(assets / "res_small" / "level_1_2.png");
    struct Case {
        const char* what;
        bool present;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {{"missing", false, "", "cannot load texture"},
                          {"truncated", true, good.substr(0, good.size() / 2), "cannot load texture"},
                          {"undecodable", true, "not a picture", "cannot load texture"},
                          {"smaller than its sheet", true, narrower, "smaller than"}};
    for (const Case& c : cases) {
        // Whichever picture set the window asks for, its common sheet is broken.
        for (const char* set : {"res_small", "res_medium", "res_large"}) {
            const fs::path texture = assets / set / "common.png";
            fs::remove(texture);
            if (c.present) std::ofstream(texture, std::ios::binary) << c.bytes;
        }
        // The player named the offscreen driver himself: the launch goes on to the pictures.
        const Result r =
            run(game, "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software");
        EXPECT_EQ(r.exitCode, 1) << c.what << ":\n" << r.out;
        EXPECT_NE(r.out.find("common.png"), std::string::npos) << c.what << ":\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.what << ":\n" << r.out;
        EXPECT_NE(r.out.find(assets.string()), std::string::npos) << c.what << ":\n" << r.out;
        EXPECT_EQ(r.out.find("no display found"), std::string::npos) << c.what << ":\n" << r.out;
    }
}

TEST_F(BinaryTest, ABrokenPictureOfTheNextLevelStopsTheStartAlready) {
    // Level 2's pictures are needed only minutes into the game, at the
    // switch; the start looks at their headers and stops there, naming the
    // file, rather than fading into a black window then.
    const std::string game = gameWithOwnAssets();
    const fs::path assets = fs::path(game).parent_path() / "assets";
    for (const char* set : {"res_small", "res_medium", "res_large"}) {
        fs::remove(assets / set / "level_2_1.png");
        std::ofstream(assets / set / "level_2_1.png", std::ios::binary) << "garbage";
    }
    const Result r =
        run(game + " --demo", "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("level_2_1.png: Unsupported image format"), std::string::npos) << r.out;
}

}  // namespace
