// The simulator and its autopilot: both levels won on several seeds with the
// real game, a saved plan replayed to the same end, the level flow, bad
// arguments refused, pictures written, and a soak of random play that must
// end every run and leave nothing behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <random>
#include <string>
#include <tuple>
#include <unistd.h>

#include "../command_output.h"
#include "commands.h"
#include "input.h"
#include "raw_mix.h"
#include "engine/engine.h"
#include "scenes/BaseLevelScene.h"
#include "sprites/TomSprite.h"
#include "slides/Course.h"
#include "slides/CourseSlide.h"
#include "sprites/ScenerySprites.h"
#include "core/GameConstants.h"
#include "core/Levels.h"
#include "session.h"

namespace {

namespace fs = std::filesystem;

using Result = test_support::CommandOutput;  // stdout (or both streams)

/// Runs pelmora-sim with `args`; `stderrToo` merges the error stream in;
/// `env` ("NAME=value ...") goes before the command.
Result sim(const std::string& args, bool stderrToo = false, const std::string& env = "") {
    const std::string command =
        env + " " + std::string(PELMORA_SIM) + " " + args + (stderrToo ? " 2>&1" : " 2>/dev/null");
    return test_support::runCommand(command);
}

std::string lastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    const auto nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

/// The raw text of a top-level field of a one-line JSON object ("" when absent).
std::string field(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\": ";
    const auto at = json.find(key);
    if (at == std::string::npos) return "";
    std::size_t i = at + key.size();
    std::size_t end = i;
    if (json[i] == '"') {
        end = json.find('"', i + 1) + 1;
    } else if (json[i] == '[') {
        end = json.find(']', i) + 1;
    } else if (json[i] == '{') {
        end = json.find('}', i) + 1;
    } else {
        while (end < json.size() && json[end] != ',' && json[end] != '}') ++end;
    }
    return json.substr(i, end - i);
}

int number(const std::string& json, const std::string& name) { return std::stoi(field(json, name)); }

/// Whether process `pid` has a child process now.
bool hasChild(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::string first;
    return static_cast<bool>(in >> first);
}

// Waits up to a minute for a run under `tmp` to have written its settings
// file. With `trial`, the run is one of its processes: the trial records
// courses of its own before its runs start, with a folder of its own.
bool waitForARunsSettings(const fs::path& tmp, pid_t trial = 0) {
    for (int i = 0; i < 6000; ++i) {
        if (!trial || hasChild(trial))
            for (const auto& entry : fs::directory_iterator(tmp))
                if (fs::exists(entry.path() / "settings.txt")) return true;
        ::usleep(10000);
    }
    return false;
}

class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A parameterised test's name has a "/" in it: one folder, not two.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        _dir = fs::temp_directory_path() / ("pelmora-sim-test-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
    fs::path _dir;
};

// --- the autopilot wins, and its plan replays ------------------------------------------

struct WinCase {
    int level;
    int seed;
    const char* won;
    int expected;
};

void PrintTo(const WinCase& c, std::ostream* os) { *os << "level " << c.level << ", seed " << c.seed; }

class AutopilotWins : public SimTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(AutopilotWins, WinsAndTheSavedTapsReplayToTheSameEnd) {
    const WinCase c = GetParam();
    const std::string taps = (_dir / "taps.txt").string();
    const std::string common = "play --level " + std::to_string(c.level) + " --seed " + std::to_string(c.seed);
    const Result r = sim(common + " --autopilot --save-taps " + taps);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::string json = lastLine(r.out);
    EXPECT_EQ(field(json, "state"), std::string("\"") + c.won + "\"") << json;
    EXPECT_GE(number(json, "score"), c.expected) << json;
    EXPECT_EQ(number(json, "expected_candy"), c.expected);
    EXPECT_EQ(field(json, "finished"), "true");
    // Candies are listed by slide and piece, one for each point of the score.
    const std::string eaten = field(json, "eaten");
    EXPECT_EQ(static_cast<int>(std::count(eaten.begin(), eaten.end(), '/')), number(json, "score")) << eaten;
    EXPECT_NE(eaten.find("\"" + std::to_string(c.level) + "_"), std::string::npos) << eaten;
    const std::string clearance = field(json, "clearance");
    ASSERT_NE(clearance, "null");
    EXPECT_GT(std::stod(clearance), 0.5) << "the autopilot touched something";

    // The plan, replayed as plain taps, comes out the same to the frame.
    const Result replay = sim(common + " --taps " + taps);
    ASSERT_EQ(replay.exitCode, 0) << replay.out;
    const std::string again = lastLine(replay.out);
    for (const char* name : {"state", "score", "eaten", "progress", "taps", "frames"})
        EXPECT_EQ(field(again, name), field(json, name)) << name << "\n" << json << "\n" << again;
    EXPECT_EQ(field(again, "clearance"), "null");
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutopilotWins,
                         ::testing::Values(WinCase{1, 1, "GAME_STATE_WON_LEVEL", 12},
                                           WinCase{1, 7, "GAME_STATE_WON_LEVEL", 12},
                                           WinCase{2, 1, "GAME_STATE_WON_FINAL", 18},
                                           WinCase{2, 7, "GAME_STATE_WON_FINAL", 18},
                                           WinCase{2, 123456, "GAME_STATE_WON_FINAL", 18}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level) + "Seed" +
                                    std::to_string(info.param.seed);
                         });

// --- the player trial ---------------------------------------------------------------------

/// The lines of a trial's output: one per run, then the summary.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

TEST_F(SimTest, TrialsAreTheSameInParallelAndCanBothWinAndLose) {
    // Perfect timing wins every run; the same seeds give the same result on
    // one process or several, line for line.
    // (Plans to the flag and one margin keep the suite quick.)
    const std::string easy =
        "trial --level 1 --jitter-ms 0 --max-taps-per-second 8 --runs 2 --seed 5 --horizon 0 --margins 3";
    const Result one = sim(easy + " --jobs 1");
    ASSERT_EQ(one.exitCode, 0) << one.out;
    const Result two = sim(easy + " --jobs 2");
    EXPECT_EQ(two.out, one.out);
    const std::string summary = lastLine(one.out);
    EXPECT_EQ(number(summary, "runs"), 2) << summary;
    EXPECT_EQ(number(summary, "wins"), 2) << summary;
    EXPECT_EQ(field(summary, "win_rate"), "1.0000");
    EXPECT_EQ(field(summary, "deaths_by_slide"), "{}");
    EXPECT_EQ(number(summary, "max_taps_per_second"), 8);

    // A person with a fifth of a second of timing error wins nothing, and the
    // runs say where they ended; the counts add up to the runs lost.
    const std::string hard =
        "trial --level 2 --jitter-ms 200 --max-taps-per-second 20 --runs 3 --seed 9 --horizon 60 --margins 3";
    const Result lost = sim(hard + " --jobs 3");
    ASSERT_EQ(lost.exitCode, 0) << lost.out;
    EXPECT_EQ(sim(hard + " --jobs 1").out, lost.out);
    const std::string lostSummary = lastLine(lost.out);
    EXPECT_EQ(number(lostSummary, "wins"), 0) << lostSummary;
    const std::string deaths = field(lostSummary, "deaths_by_slide");
    int counted = 0;
    for (std::size_t at = deaths.find("\"2_"); at != std::string::npos; at = deaths.find("\"2_", at + 1))
        counted += std::stoi(deaths.substr(deaths.find(": ", at) + 2));
    EXPECT_EQ(counted, 3) << deaths;

    // No run ever taps faster than the limit.
    for (const auto& [text, limit] : {std::pair{one.out, 8}, std::pair{lost.out, 20}}) {
        const auto all = lines(text);
        ASSERT_GE(all.size(), 2u);
        for (std::size_t i = 0; i + 1 < all.size(); ++i)
            EXPECT_LE(number(all[i], "most_taps_in_a_second"), limit) << all[i];
    }
}

TEST_F(SimTest, NoTwoTapsOfAPersonComeCloserThanTheLeastInterval) {
    // Early taps wait for the interval, late ones push the next; with a
    // second cap beside it and without, on a person's screen or a longer look.
    struct Case {
        int level, seed;
        double jitterMs, intervalMs, reactionMs;
        int perSecond;
        const char* horizon;
    };
    for (const Case c : {Case{1, 3, 33, 133, 200, 0, "90"}, Case{2, 5, 50, 133, 200, 0, "90"},
                         Case{1, 8, 17, 200, 0, 0, "90"}, Case{2, 2, 33, 100, 100, 6, "90"},
                         Case{1, 11, 33, 133, 200, 0, "screen"}}) {
        char args[256];
        std::snprintf(args, sizeof args,
                      "trial --level %d --seed %d --runs 2 --jobs 2 --margins 3 --jitter-ms %g "
                      "--min-tap-interval-ms %g --reaction-ms %g --horizon %s%s",
                      c.level, c.seed, c.jitterMs, c.intervalMs, c.reactionMs, c.horizon,
                      c.perSecond ? (" --max-taps-per-second " + std::to_string(c.perSecond)).c_str() : "");
        SCOPED_TRACE(args);
        const Result r = sim(args);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        const auto all = lines(r.out);
        ASSERT_EQ(all.size(), 3u) << r.out;
        // The interval in whole frames, as the game counts time.
        const double frames = std::ceil(c.intervalMs * 60.0 / 1000.0 - 1e-9);
        EXPECT_GT(number(all[2], "taps"), 40) << all[2];
        for (std::size_t i = 0; i < 2; ++i) {
            const std::string least = field(all[i], "least_tap_interval_ms");
            if (least != "null") {
                EXPECT_GE(std::stod(least), frames * 1000.0 / 60.0 - 0.05) << all[i];
            }
            if (c.perSecond) {
                EXPECT_LE(number(all[i], "most_taps_in_a_second"), c.perSecond) << all[i];
            }
        }
        EXPECT_EQ(std::stod(field(all[2], "min_tap_interval_ms")), c.intervalMs) << all[2];
    }
}

TEST_F(SimTest, APersonsRunsDependOnTheirSeedsAloneWhateverTheJobs) {
    // The guides learnt by heart are built once and shared by every run: a
    // run comes out the same alone on one process as among others on two.
    const Result two = sim("trial --level 2 --margins 6 --runs 2 --seed 4 --jobs 2");
    ASSERT_EQ(two.exitCode, 0) << two.out;
    const Result alone = sim("trial --level 2 --margins 6 --runs 1 --seed 5 --jobs 1");
    ASSERT_EQ(alone.exitCode, 0) << alone.out;
    ASSERT_EQ(lines(two.out).size(), 3u) << two.out;
    EXPECT_EQ(lines(alone.out)[0], lines(two.out)[1]);
    const std::string summary = lastLine(two.out);
    EXPECT_EQ(field(summary, "horizon"), "\"screen\"") << summary;
    EXPECT_EQ(field(summary, "min_tap_interval_ms"), "133") << summary;
    EXPECT_EQ(field(summary, "reaction_ms"), "200") << summary;
    // His lines count room up to 80 points unless told otherwise (the
    // autopilot's 40 loses this run on another slide).
    EXPECT_EQ(sim("trial --level 2 --margins 6 --runs 1 --seed 5 --jobs 1 --room-cap 80").out, alone.out);
}

TEST_F(SimTest, TheAutopilotKeepsToATapLimitOrOneThumbAndStillWins) {
    // At most 8 taps within any second (9 taps span 60 frames at least), or
    // one thumb: no two taps closer than 133 ms (8 frames).
    for (const auto& [option, taps, frames] : {std::tuple{"--max-taps-per-second 8", 8, 60},
                                               std::tuple{"--min-tap-interval-ms 133", 1, 8}}) {
        SCOPED_TRACE(option);
        const Result r = sim(std::string("play --level 2 --seed 3 --autopilot ") + option + " --save-taps " +
                             (_dir / "taps.txt").string());
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(field(lastLine(r.out), "state"), "\"GAME_STATE_WON_FINAL\"") << r.out;
        std::ifstream in(_dir / "taps.txt");
        std::vector<int> ages;
        for (int t; in >> t;) ages.push_back(t);
        ASSERT_GT(ages.size(), 100u);
        for (std::size_t i = static_cast<std::size_t>(taps); i < ages.size(); ++i)
            EXPECT_GE(ages[i] - ages[i - static_cast<std::size_t>(taps)], frames) << "the tap of frame " << ages[i];
    }
}

TEST_F(SimTest, FlatFloorsAreAProbeOfTheSimulatorOnly) {
    sim::Environment env;
    std::string error;
    ASSERT_TRUE(sim::initEnvironment(env, error)) << error;
    // Top edges of each slide's floor shapes, in slide coordinates.
    auto floors = [](sim::Session& session) {
        std::map<int, std::vector<float>> tops;
        BaseLevelScene* level = session.level();
        auto look = [&](Slide* s) {
            auto* slide = dynamic_cast<CourseSlide*>(s);
            const engine::Vec2 origin = slide->convertToWorldSpace(engine::Vec2(0, 0));
            for (engine::PhysicsShape* shape : slide->getGround()->getPhysicsBody()->getShapes()) {
                float top = -1e9f;
                for (engine::Vec2 p : shape->getWorldOutline()) top = std::max(top, p.y - origin.y);
                tops[slide->getLayout().number].push_back(top);
            }
        };
        for (Slide* s : level->getAwakeSlides()) look(s);
        for (Slide* s : level->getSleepingSlides()) look(s);
        return tops;
    };
    for (int levelNumber : {1, 2}) {
        SCOPED_TRACE("level " + std::to_string(levelNumber));
        std::map<int, std::vector<float>> flat, shipped;
        {
            sim::Session session;
            session.setFlatFloors(true);
            ASSERT_TRUE(session.launch(levelNumber, 1, engine::Size(384, 682), false, error)) << error;
            flat = floors(session);
        }
        {
            sim::Session session;
            ASSERT_TRUE(session.launch(levelNumber, 1, engine::Size(384, 682), false, error)) << error;
            shipped = floors(session);
        }
        ASSERT_EQ(flat.size(), static_cast<std::size_t>(levelSlideCount(levelNumber)));
        int designed = 0;
        for (const auto& [n, tops] : flat) {
            const SlideLayout* layout = courseSlideLayout(levelNumber, n);
            // A launch after the probe builds the course's own floors.
            ASSERT_EQ(shipped[n].size(), static_cast<std::size_t>(layout->floorCount)) << "slide " << n;
            for (int i = 0; i < layout->floorCount; ++i) {
                float top = -1e9f;
                for (int v = 0; v < layout->floor[i].count; ++v)
                    top = std::max(top, layout->toSlide(layout->floor[i].vertices[v]).y);
                EXPECT_NEAR(shipped[n][static_cast<std::size_t>(i)], top, 0.01f) << "slide " << n << " shape " << i;
            }
            if (sim::givenFloor(levelNumber, n)) {
                EXPECT_EQ(tops, shipped[n]) << "slide " << n;
                continue;
            }
            ++designed;
            ASSERT_EQ(tops.size(), 1u) << "slide " << n;
            EXPECT_NEAR(tops[0], 121.0f, 0.01f) << "slide " << n;
        }
        EXPECT_EQ(designed, levelNumber == 1 ? 27 : 39);
    }
    sim::shutdownEnvironment(env);
}

// --- what a run sounds like ----------------------------------------------------------------

TEST_F(SimTest, TheRecordedMixOfAnAutopilotRunNeverClips) {
    // Level 2 has the most candies close together: jumps, candies and their
    // sounds overlap most there. The mix goes through SDL's disk audio driver.
    const std::string raw = (_dir / "mix.raw").string();
    const Result r = sim("play --level 2 --seed 7 --autopilot --max-seconds 15 --record-sound " + raw);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_GT(number(lastLine(r.out), "taps"), 20);
    EXPECT_GT(static_cast<int>(std::count(r.out.begin(), r.out.end(), '/')), 2);  // candies were eaten
    const testmix::MixFigures mix = testmix::readRawMix(raw);
    EXPECT_GT(mix.samples, static_cast<std::size_t>(16 * 44100 * 2));  // the run and the last effects' tails
    EXPECT_EQ(mix.clipped, 0);
    EXPECT_GT(mix.peak, 0.5f);  // the effects were heard
}

// --- keys on the dialogs ------------------------------------------------------------------

TEST_F(SimTest, EnterAndSpacePressEachDialogsButtonAndJumpInARun) {
    sim::Environment env;
    std::string error;
    ASSERT_TRUE(sim::initEnvironment(env, error)) << error;
    auto& sounds = engine::SoundEffectPlayer::instance();
    sounds.setLogging(true);
    const std::string click = "musics/speak_click_button.mp3";
    const std::string jump = "musics/speak_touch_screen.mp3";
    for (SDL_Keycode k : {SDLK_RETURN, SDLK_SPACE}) {
        SCOPED_TRACE(k == SDLK_RETURN ? "Enter" : "Space");
        sim::Session session;
        ASSERT_TRUE(session.launch(1, 1, engine::Size(384, 682), false, error)) << error;
        engine::sdl::InputRouter router;
        // The key as the window delivers it: down in one frame, up in the next.
        auto press = [&] {
            sounds.clearLogs();
            for (Uint32 type : {Uint32{SDL_KEYDOWN}, Uint32{SDL_KEYUP}}) {
                SDL_Event e{};
                e.type = type;
                e.key.keysym.sym = k;
                router.handle(e, engine::Size(384, 682), engine::SceneController::instance().getViewport());
                session.step();
            }
            return sounds.getPlayLog();
        };
        auto stepFor = [&](double seconds) {
            for (int i = 0; i < static_cast<int>(seconds * 60); ++i) session.step();
        };

        // The tip dialog: its start button, with its click; the run starts 1.2 s later.
        session.step();
        EXPECT_EQ(press(), std::vector<std::string>{click});
        stepFor(1.25);
        ASSERT_EQ(session.state(), GAME_STATE_RUNNING);
        // In the run the same key jumps.
        EXPECT_EQ(press(), std::vector<std::string>{jump});
        EXPECT_GT(session.tom()->getPhysicsBody()->getVelocity().y, 0.0f);

        // Left alone Tom falls and the run ends. Until the message dialog is
        // fully shown the key does nothing, then it presses "Try Again".
        for (int i = 0; i < 60 * 20 && !session.level()->getMessageDialog(); ++i) session.step();
        ASSERT_NE(session.level()->getMessageDialog(), nullptr);
        BaseLevelScene* lost = session.level();
        stepFor(1.0);
        EXPECT_TRUE(press().empty());
        for (int i = 0; i < 60 * 5 && !session.messageDialogShown(); ++i) session.step();
        ASSERT_TRUE(session.messageDialogShown());
        EXPECT_EQ(press(), std::vector<std::string>{click});
        stepFor(2.2);  // the fade to the fresh level
        ASSERT_NE(session.level(), lost);
        EXPECT_EQ(session.state(), GAME_STATE_READY);
    }
    sounds.setLogging(false);
    sim::shutdownEnvironment(env);
}

// --- a sheet that breaks: the game stops, naming it -------------------------------------------

TEST_F(SimTest, ABrokenSheetOfTheNextLevelStopsTheGameNamingIt) {
    // The built assets, linked file by file into a folder of the test's own,
    // where level 2's first sheet can be broken in the set a 384 x 682 frame takes.
    sim::Environment built;
    std::string error;
    ASSERT_TRUE(sim::initEnvironment(built, error)) << error;
    const fs::path from = built.assetRoot;
    sim::shutdownEnvironment(built);
    const fs::path assets = _dir / "assets";
    for (const auto& folder : fs::directory_iterator(from)) {
        if (!folder.is_directory()) continue;
        fs::create_directories(assets / folder.path().filename());
        for (const auto& file : fs::directory_iterator(folder.path()))
            fs::create_symlink(fs::canonical(file.path()), assets / folder.path().filename() / file.path().filename());
    }
    const fs::path png = assets / "res_small" / "level_2_1.png", plist = assets / "res_small" / "level_2_1.plist";
    std::ifstream in(png, std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(good.size(), 1000u);

    struct Case {
        const char* what;
        fs::path file;
        std::string bytes;      // written in its place; nothing: the file is taken away
        bool startsAnyway;      // the look at the start cannot see it: it fails at the switch
        const char* says;
    };
    const Case cases[] = {
        {"not a picture", png, "garbage", false, "Unsupported image format"},
        {"a picture smaller than its sheet", png, good.substr(0, 16) + std::string("\0\0\0\x10\0\0\0\x10", 8) +
                                                      good.substr(24), false, "smaller than"},
        {"a picture cut short after its header", png, good.substr(0, good.size() / 3), true, "cannot load texture"},
        {"no sheet at all", plist, "", true, "not found"},
    };
    auto& controller = engine::SceneController::instance();
    engine::setLogQuiet(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(c.file);
        if (!c.bytes.empty()) std::ofstream(c.file, std::ios::binary) << c.bytes;
        sim::Environment env;
        env.assetRoot = assets.string();
        ASSERT_TRUE(sim::initEnvironment(env, error)) << error;
        {
            sim::Session session;
            const bool launched = session.launch(1, 1, engine::Size(384, 682), true, error);
            EXPECT_EQ(launched, c.startsAnyway) << error;
            if (launched) {
                // Won or not, the level's button takes the player to level 2.
                session.level()->nextLevel();
                session.step();
                EXPECT_TRUE(controller.isEnded());
                EXPECT_EQ(controller.getRunningScene(), nullptr) << "a scene ran on behind the failure";
                error = controller.getFailure();
            }
            EXPECT_NE(error.find(c.file.filename().string()), std::string::npos) << error;
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        }
        sim::shutdownEnvironment(env);
        fs::remove(c.file);
        fs::create_symlink(fs::canonical(from / "res_small" / c.file.filename()), c.file);
    }
    engine::setLogQuiet(false);
}

// --- the flow from level to level -------------------------------------------------------

TEST_F(SimTest, FlowHoldsFromLevelToLevel) {
    const Result r = sim("flow --seed 3");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("next level: level 2 is shown"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("replay: level 1 is shown"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
    EXPECT_NE(lastLine(r.out).find(" 0 failed"), std::string::npos) << r.out;
}

// --- arguments and files ------------------------------------------------------------------

TEST_F(SimTest, BadArgumentsAreRefusedWithTheUsage) {
    const std::string badTaps = (_dir / "bad.txt").string();
    std::ofstream(badTaps) << "12\nnot a frame\n";
    const char* cases[] = {
        "",
        "fly",
        "play",
        "play --level 3",
        "play --level 1 --seed -4",
        "play --level 1 --autopilot --random-taps 2",
        "play --level 1 --size 10",
        "play --level 1 --every 3",
        "play --level 1 --lang fr",
        "play --level 1 --frobnicate",
        "map --level 1",
        "flow --seed",
        "trial",
        "trial --level 1 --runs 0",
        "trial --level 1 --max-taps-per-second 0",
        "trial --level 1 --margins 1,3",
        "play --level 1 --max-taps-per-second 8",
        "play --level 1 --min-tap-interval-ms 133",
        "play --level 1 --autopilot --horizon far",
        "trial --level 1 --min-tap-interval-ms 1500",
        "trial --level 1 --reaction-ms -5",
        "map --level 1 --out x.png --horizon -3",
    };
    for (const char* args : cases) {
        const Result r = sim(args, true);
        EXPECT_EQ(r.exitCode, 2) << "'" << args << "': " << r.out;
        EXPECT_NE(r.out.find("usage:"), std::string::npos) << "'" << args << "': " << r.out;
    }
    // A broken taps file is the tool's failure, named with its line.
    const Result r = sim("play --level 1 --taps " + badTaps, true);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find(badTaps + ":2"), std::string::npos) << r.out;
}

TEST_F(SimTest, FilesThatCannotBeReadOrWrittenFailTheRunWithTheirName) {
    // Each case with a temporary folder of its own: nothing may be left in it.
    const fs::path tmp = _dir / "tmp";
    fs::create_directories(tmp);
    const std::string fifo = (_dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = (_dir / "huge.txt").string();
    std::ofstream(huge) << "12\n";
    fs::resize_file(huge, std::uintmax_t{9} << 20);
    const std::string missing = (_dir / "none.txt").string();
    const std::string folder = (_dir / "folder").string();
    fs::create_directories(folder);
    struct Case {
        std::string args;
        std::string named;
    };
    const Case cases[] = {
        {"play --level 1 --taps " + folder, folder},  // a read error, not an empty list of taps
        {"play --level 1 --taps /dev/zero", "/dev/zero"},
        {"play --level 1 --taps " + fifo, fifo},
        {"play --level 1 --taps " + huge, huge},
        {"play --level 1 --taps " + missing, missing},
        {"map --level 1 --out /dev/full", "/dev/full"},
        {"play --level 1 --max-seconds 1 --record-sound /dev/full", "/dev/full"},
    };
    for (const Case& c : cases) {
        const Result r = sim(c.args, true, "TMPDIR=" + tmp.string());
        EXPECT_EQ(r.exitCode, 1) << c.args << ": " << r.out;
        EXPECT_NE(r.out.find(c.named), std::string::npos) << c.args << ": " << r.out;
        EXPECT_TRUE(fs::is_empty(tmp)) << c.args;
    }
}

TEST_F(SimTest, CtrlCAndTerminationRemoveTheSettingsFolder) {
    const fs::path tmp = _dir / "tmp";
    fs::create_directories(tmp);
    // The run ends by writing its taps into a pipe that nobody reads: it waits
    // there, with its settings folder made, until the signal comes.
    const std::string fifo = (_dir / "taps-pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const int signal : {SIGINT, SIGTERM}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setenv("TMPDIR", tmp.c_str(), 1);
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGTERM, SIG_DFL);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(PELMORA_SIM, PELMORA_SIM, "play", "--level", "1", "--random-taps", "1", "--max-seconds", "1",
                    "--save-taps", fifo.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Wait until the settings are written (SIGKILL after a minute, for a hung run).
        const bool started = waitForARunsSettings(tmp);
        ::kill(child, started ? signal : SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the run never wrote its settings";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_TRUE(fs::is_empty(tmp)) << "signal " << signal << " left " << fs::directory_iterator(tmp)->path();
    }
}

TEST_F(SimTest, ATerminatedTrialTakesItsRunsAndTheirFoldersWithIt) {
    const fs::path tmp = _dir / "tmp";
    fs::create_directories(tmp);
    const pid_t trial = ::fork();
    ASSERT_GE(trial, 0);
    if (trial == 0) {
        ::setenv("TMPDIR", tmp.c_str(), 1);
        std::signal(SIGTERM, SIG_DFL);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // A long look ahead makes the one run take many seconds.
        ::execl(PELMORA_SIM, PELMORA_SIM, "trial", "--level", "2", "--runs", "1", "--jobs", "1", "--horizon", "2000",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Once a run has its settings folder, the trial itself is terminated.
    const bool started = waitForARunsSettings(tmp, trial);
    ::kill(trial, started ? SIGTERM : SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(trial, &status, 0), trial);
    ASSERT_TRUE(started) << "no run of the trial wrote its settings";
    // Its runs end with it (not after their games) and take their folders along.
    bool empty = false;
    for (int i = 0; i < 500 && !empty; ++i) {
        empty = fs::is_empty(tmp);
        if (!empty) ::usleep(10000);
    }
    EXPECT_TRUE(empty) << "left " << fs::directory_iterator(tmp)->path();
}

/// Width and height from a PNG's header.
std::pair<int, int> pngSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    auto be = [&](int i) { return (h[i] << 24) | (h[i + 1] << 16) | (h[i + 2] << 8) | h[i + 3]; };
    return {be(16), be(20)};
}

TEST_F(SimTest, MapDrawsTheWholeCourseAndFramesAreWritten) {
    const fs::path map = _dir / "map.png";
    const Result r = sim("map --level 2 --out " + map.string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(pngSize(map), std::make_pair(44 * 384, 682));

    const fs::path frames = _dir / "frames";
    const Result p = sim("play --level 1 --random-taps 3 --max-seconds 4 --frames-out " + frames.string() +
                         " --every 60 --size 192x341");
    ASSERT_EQ(p.exitCode, 0) << p.out;
    const int seen = number(lastLine(p.out), "frames");
    for (int f = 60; f <= seen; f += 60) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", f);
        EXPECT_EQ(pngSize(frames / name), std::make_pair(192, 341)) << name;
    }
    EXPECT_FALSE(fs::exists(frames / "frame_000059.png"));
}

// --- soak: random play, in this process ----------------------------------------------------

TEST_F(SimTest, RandomPlayEndsEveryRunAndLeavesNothingBehind) {
    sim::Environment env;
    std::string error;
    ASSERT_TRUE(sim::initEnvironment(env, error)) << error;
    std::mt19937 pick(20240);
    long liveAfterFirst = -1;
    const int runs = 300;
    int ended = 0;
    for (int i = 0; i < runs; ++i) {
        const int level = 1 + i % 2;
        const std::uint32_t seed = pick();
        sim::LevelDriver driver;
        driver.randomTaps = 1.0 + static_cast<double>(pick() % 60) / 10.0;  // 1 to 7 a second
        driver.randomSeed = seed;
        driver.maxFrames = 60 * 60;
        sim::LevelRun run;
        {
            sim::Session session;
            ASSERT_TRUE(session.launch(level, seed, engine::Size(384, 682), false, error)) << error;
            ASSERT_TRUE(sim::playLevel(session, driver, run, error)) << error;
        }
        engine::SceneController::instance().reset();
        engine::ReleasePool::instance().drain();
        const bool final = run.state >= GAME_STATE_WON_LEVEL && run.state <= GAME_STATE_LOST_CANDY;
        EXPECT_TRUE(run.finished && final) << "run " << i << " (level " << level << ", seed " << seed
                                           << ") ended in state " << run.state << " after " << run.frames
                                           << " frames";
        ended += run.finished && final;
        // Whatever a run made is gone once it is over (the sheets and the
        // managers, made by the first run of each level, stay).
        if (i == 1) {
            liveAfterFirst = engine::Ref::liveCount();
        } else if (i > 1) {
            EXPECT_EQ(engine::Ref::liveCount(), liveAfterFirst) << "run " << i << " left objects behind";
        }
    }
    EXPECT_EQ(ended, runs);
    sim::shutdownEnvironment(env);
}

}  // namespace
