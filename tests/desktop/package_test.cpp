// The game as a player installs it. The Debian package that CPack makes of
// this build is unpacked with dpkg-deb into a folder of the test's own
// (nothing is installed on the machine): every file lies where the game and
// the desktop look for it, the menu entry and the software centre's record
// pass Debian's validators, and the game starts from there, by the name the
// menu uses, to its first drawn frame, with a home folder of the test's own.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "../command_output.h"
#include "core/GameConstants.h"
#include "play/DemoPlayer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kBuild = PELMORA_BUILD_DIR;
const std::string kId = PELMORA_APP_ID;

std::string quoted(const fs::path& path) {
    std::string q = "'";
    for (char c : path.string()) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

/// Whether UTF-8 `text` holds a Chinese character: the common ideographs,
/// U+4E00 to U+9FFF, start with the bytes E4 to E9.
bool hasChinese(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0xE4 && static_cast<unsigned char>(c) <= 0xE9) return true;
    return false;
}

/// A PNG's size from its header; {0, 0} for anything that is not a PNG.
std::pair<int, int> pngSize(const fs::path& path) {
    const std::string bytes = slurp(path);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto be32 = [&](std::size_t at) {
        int v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

/// The keys of one group of a desktop entry ("[Desktop Entry]").
std::map<std::string, std::string> desktopGroup(const std::string& text, const std::string& group) {
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            inside = line == "[" + group + "]";
            continue;
        }
        const auto eq = line.find('=');
        if (inside && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

struct Started {
    int exitCode = -1;  // -1: killed by a signal, or never started
    bool sawLine = false;
    std::string out;    // standard output and error
};

/// Starts `argv` with exactly the environment `env` and reads what it prints
/// until it ends. Once `stopAt` (if given) has come, asks it to quit as a
/// desktop does (SIGTERM). Three minutes without an end count as a hang:
/// the program is killed.
Started runUntil(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& stopAt = {}) {
    Started run;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::vector<char*> args, vars;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
    args.push_back(nullptr);
    vars.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), vars.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        run.out = std::string("cannot start ") + args[0] + ": " + std::strerror(spawned);
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    bool asked = false, killed = false;
    char buffer[4096];
    for (;;) {
        if (!killed && std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            run.out += "\n(still running after three minutes: killed)";
            killed = true;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) continue;
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        run.out.append(buffer, static_cast<std::size_t>(n));
        if (!asked && !stopAt.empty() && contains(run.out, stopAt)) {
            run.sawLine = true;
            ::kill(pid, SIGTERM);
            asked = true;
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class Package : public ::testing::Test {
protected:
    // Made once for the whole program: CPack and dpkg-shlibdeps take seconds.
    static void SetUpTestSuite() {
        s_dir = fs::temp_directory_path() / ("pelmora-package-" + std::to_string(::getpid()));
        s_root = s_dir / "root";
        fs::remove_all(s_dir);
        fs::create_directories(s_root);

        // CPack's install writes its list of files into the build folder,
        // where an earlier `cmake --install` may have left one: put back as it was.
        const fs::path manifest = kBuild / "install_manifest.txt";
        const bool hadManifest = fs::exists(manifest);
        const std::string oldManifest = hadManifest ? slurp(manifest) : std::string();
        const auto made = test_support::runCommand("cpack -G DEB --config " + quoted(kBuild / "CPackConfig.cmake") +
                                                   " -B " + quoted(s_dir / "out") + " 2>&1");
        std::error_code ec;
        if (hadManifest)
            std::ofstream(manifest, std::ios::binary) << oldManifest;
        else
            fs::remove(manifest, ec);
        if (made.exitCode != 0) {
            s_error = "cpack failed:\n" + made.out;
            return;
        }
        for (const auto& entry : fs::directory_iterator(s_dir / "out"))
            if (entry.path().extension() == ".deb") s_deb = entry.path();
        if (s_deb.empty()) {
            s_error = "cpack made no .deb:\n" + made.out;
            return;
        }
        const auto unpacked = test_support::runCommand("dpkg-deb -x " + quoted(s_deb) + " " + quoted(s_root) + " 2>&1");
        if (unpacked.exitCode != 0) s_error = "dpkg-deb -x failed:\n" + unpacked.out;
        s_fields = test_support::runCommand("dpkg-deb -f " + quoted(s_deb)).out;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(s_dir, ec);
    }
    void SetUp() override { ASSERT_TRUE(s_error.empty()) << s_error; }

    static fs::path usr(const std::string& relative) { return s_root / "usr" / relative; }
    static std::string field(const std::string& name) {
        std::istringstream in(s_fields);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
        return {};
    }

    static inline fs::path s_dir, s_root, s_deb;
    static inline std::string s_fields, s_error;
};

TEST_F(Package, HoldsWhatTheGameAndTheDesktopReadWhereTheyLookForIt) {
    // Everything outside the game's asset folder, by name: a stray file (a
    // test program, a library's headers) is as wrong as a missing one.
    std::set<std::string> expected = {
        "games/pelmora",
        "bin/pelmora",
        "bin/pelmora-sim",
        "share/applications/" + kId + ".desktop",
        "share/metainfo/" + kId + ".metainfo.xml",
        "share/man/man6/pelmora.6.gz",
        "share/man/man1/pelmora-sim.1.gz",
        "share/doc/pelmora/copyright",
        "share/doc/pelmora/changelog.gz",
    };
    // The sizes the desktop's menus, panels, docks and software centres ask the theme for.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string side = std::to_string(size);
        const std::string icon = "share/icons/hicolor/" + side + "x" + side + "/apps/" + kId + ".png";
        expected.insert(icon);
        EXPECT_EQ(pngSize(usr(icon)), std::make_pair(size, size)) << icon;
    }
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(s_root)) {
        if (entry.is_directory() && !entry.is_symlink()) continue;
        const std::string rel = entry.path().lexically_relative(s_root / "usr").generic_string();
        if (rel.rfind("share/pelmora/assets/", 0) != 0) found.insert(rel);
    }
    EXPECT_EQ(found, expected);

    // The game, and the name on PATH that the menu starts it by.
    EXPECT_TRUE(fs::is_regular_file(usr("games/pelmora")));
    EXPECT_TRUE(fs::is_symlink(usr("bin/pelmora")));
    EXPECT_EQ(fs::canonical(usr("bin/pelmora")), fs::canonical(usr("games/pelmora")));
    for (const char* program : {"games/pelmora", "bin/pelmora-sim"})
        EXPECT_EQ(::access(usr(program).c_str(), X_OK), 0) << program;

    // What the game reads: every sheet of every picture set, the sounds and the demo's runs.
    const fs::path assets = usr("share/pelmora/assets");
    std::vector<std::string> needed;
    for (const Resource& set : {RESOURCE_SMALL, RESOURCE_MEDIUM, RESOURCE_LARGE}) {
        for (const char* sheet : {SHEET_COMMON, SHEET_LEVEL_1_1, SHEET_LEVEL_1_2, SHEET_LEVEL_2_1, SHEET_LEVEL_2_2}) {
            const std::string plist = std::string(set.directory) + "/" + sheet;
            needed.push_back(plist);
            needed.push_back(plist.substr(0, plist.size() - 6) + ".png");
        }
    }
    for (const char* sound : {SOUND_CLICK_BUTTON, SOUND_COLLIDING, SOUND_SCORING, SOUND_TOUCH_SCREEN})
        needed.push_back(sound);
    needed.push_back(DemoPlayer::planName(1));
    needed.push_back(DemoPlayer::planName(2));
    for (const std::string& file : needed) EXPECT_TRUE(fs::is_regular_file(assets / file)) << file;
    // ... and not what only the page or the build uses.
    for (const char* other : {"icons", "hicolor", "preview.png", ".generated"})
        EXPECT_FALSE(fs::exists(assets / other)) << other;

    // The package's own fields: the libraries come from what the programs
    // link (dpkg-shlibdeps), the fonts the game asks for by name are added.
    EXPECT_EQ(field("Package"), "pelmora");
    EXPECT_EQ(field("Version"), PELMORA_VERSION);
    EXPECT_EQ(field("Section"), "games");
    const std::string depends = field("Depends");
    for (const char* dependency : {"libsdl2-2.0-0 (>=", "libsdl2-mixer-2.0-0", "libsdl2-ttf-2.0-0", "libbox2d",
                                   "libtinyxml2", "libfontconfig1", "fonts-dejavu-extra", "fonts-wqy-microhei"})
        EXPECT_TRUE(contains(depends, dependency)) << dependency << " in: " << depends;
}

TEST_F(Package, TheMenuEntryAndTheSoftwareCentreRecordPassTheirValidators) {
    const fs::path entry = usr("share/applications/" + kId + ".desktop");
    const fs::path metainfo = usr("share/metainfo/" + kId + ".metainfo.xml");
    // Errors fail desktop-file-validate; its warnings and hints count here too.
    const auto desktop = test_support::runCommand("desktop-file-validate " + quoted(entry) + " 2>&1");
    EXPECT_EQ(desktop.exitCode, 0) << desktop.out;
    EXPECT_EQ(desktop.out, "");
    // The record alone, then the whole tree: its desktop entry and icon found where it says.
    for (const std::string& check : {"validate --no-net " + quoted(metainfo), "validate-tree --no-net " + quoted(s_root)}) {
        const auto r = test_support::runCommand("appstreamcli " + check + " 2>&1");
        EXPECT_EQ(r.exitCode, 0) << check << ":\n" << r.out;
    }

    const std::string text = slurp(entry);
    const auto keys = desktopGroup(text, "Desktop Entry");
    EXPECT_EQ(keys.count("Name") ? keys.at("Name") : "", "Pelmora");
    // A Chinese name and comment beside the English: Chinese text, not a copy.
    for (const char* key : {"Name", "Comment"}) {
        const std::string zh = std::string(key) + "[zh_CN]";
        ASSERT_TRUE(keys.count(key) && keys.count(zh)) << key;
        EXPECT_NE(keys.at(zh), keys.at(key));
        EXPECT_TRUE(hasChinese(keys.at(zh))) << zh << "=" << keys.at(zh);
    }
    EXPECT_EQ(keys.count("Categories") ? keys.at("Categories") : "", "Game;ArcadeGame;");
    EXPECT_EQ(keys.count("Icon") ? keys.at("Icon") : "", kId);
    ASSERT_TRUE(keys.count("Exec"));
    EXPECT_TRUE(fs::exists(usr("bin/" + keys.at("Exec")))) << keys.at("Exec");
    const auto demo = desktopGroup(text, "Desktop Action demo");
    EXPECT_EQ(demo.count("Exec") ? demo.at("Exec") : "", "pelmora --demo");

    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile(metainfo.c_str()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* component = doc.FirstChildElement("component");
    ASSERT_NE(component, nullptr);
    auto textOf = [](const tinyxml2::XMLElement* e) { return std::string(e && e->GetText() ? e->GetText() : ""); };
    EXPECT_EQ(textOf(component->FirstChildElement("id")), kId);
    EXPECT_EQ(textOf(component->FirstChildElement("launchable")), kId + ".desktop");
    bool chineseName = false;
    for (auto* n = component->FirstChildElement("name"); n; n = n->NextSiblingElement("name"))
        chineseName |= n->Attribute("xml:lang", "zh_CN") && !textOf(n).empty();
    EXPECT_TRUE(chineseName);
    const tinyxml2::XMLElement* releases = component->FirstChildElement("releases");
    const tinyxml2::XMLElement* release = releases ? releases->FirstChildElement("release") : nullptr;
    ASSERT_NE(release, nullptr);
    EXPECT_STREQ(release->Attribute("version"), PELMORA_VERSION);
}

TEST_F(Package, TheGameStartsFromTheUnpackedFolderAndDrawsItsFirstFrame) {
    // A home of the test's own: the settings, fontconfig's cache and
    // anything else a run keeps land there, never in the user's.
    const fs::path home = s_dir / "home";
    fs::create_directories(home);
    std::vector<std::string> env;
    for (char** v = environ; *v; ++v) {
        const std::string var = *v;
        const std::string name = var.substr(0, var.find('='));
        if (name == "HOME" || name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "ASAN_OPTIONS" ||
            name.rfind("XDG_", 0) == 0 || name.rfind("SDL_", 0) == 0 || name.rfind("PELMORA_", 0) == 0)
            continue;
        env.push_back(var);
    }
    for (const std::string& var :
         {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / ".local/share").string(),
          "XDG_CONFIG_HOME=" + (home / ".config").string(), "XDG_CACHE_HOME=" + (home / ".cache").string(),
          std::string("SDL_VIDEODRIVER=offscreen"), std::string("SDL_RENDER_DRIVER=software"),
          std::string("SDL_AUDIODRIVER=dummy"), std::string("PELMORA_DEBUG=1")})
        env.push_back(var);
    const std::string assets = fs::canonical(usr("share/pelmora/assets")).string();

    // Started by the name on PATH, as the menu starts it, and closed as a desktop closes it.
    // SDL's offscreen driver loads Mesa's EGL and unloads it at exit: under
    // the sanitizers what Mesa keeps then comes from an unknown module, which
    // no suppression by library name reaches. The game's own leaks are
    // looked for by the tests that run it in-process; here only the install.
    std::vector<std::string> gameEnv = env;
    gameEnv.push_back("ASAN_OPTIONS=detect_leaks=0");
    const Started game = runUntil({usr("bin/pelmora").string()}, gameEnv, "first frame drawn");
    EXPECT_TRUE(game.sawLine) << game.out;
    EXPECT_EQ(game.exitCode, 0) << game.out;
    EXPECT_TRUE(contains(game.out, "assets in " + assets + ",")) << game.out;
    const fs::path settings = home / ".local/share/Pelmora/pelmora";
    EXPECT_TRUE(contains(game.out, "settings in " + settings.string())) << game.out;
    EXPECT_TRUE(fs::is_directory(settings));
    EXPECT_FALSE(contains(game.out, "[error]")) << game.out;
    EXPECT_FALSE(contains(game.out, "[warning]")) << game.out;

    // The tool finds the same assets from bin/.
    const Started sim = runUntil(
        {usr("bin/pelmora-sim").string(), "play", "--level", "1", "--random-taps", "2", "--max-seconds", "3"}, env);
    EXPECT_EQ(sim.exitCode, 0) << sim.out;
    EXPECT_TRUE(contains(sim.out, "assets in " + assets + ",")) << sim.out;
    EXPECT_TRUE(contains(sim.out, "\"level\":1") || contains(sim.out, "\"level\": 1")) << sim.out;
}

}  // namespace
