// The game's own executable, started as a player would: without a display it
// stops at once and says why.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#ifndef PELMORA_GAME
#define PELMORA_GAME ""
#endif

namespace {

namespace fs = std::filesystem;

struct Result {
    int exitCode = -1;
    std::string out;  // both streams
};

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
        Result r;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return r;
        std::array<char, 4096> buffer;
        std::size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
        const int status = ::pclose(pipe);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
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

}  // namespace
