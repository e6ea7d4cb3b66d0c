// `pelmora-sim demo-plans`: the plans that the game plays in its demo mode,
// one winning run of the autopilot for each level, on the course that the
// demo seeds and with the start button pressed when the demo presses it,
// never two taps closer than one thumb can make them.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "play/DemoPlayer.h"
#include "commands.h"
#include "course.h"
#include "scenes/BaseLevelScene.h"

namespace sim {

int runDemoPlans(const DemoPlanOptions& o) {
    Environment env;
    if (!startCommandEnvironment(env, o.assets, "en")) return kExitFailure;
    std::string error;
    int code = kExitOk;
    std::error_code ec;
    std::filesystem::create_directories(o.out, ec);
    if (ec) {
        std::fprintf(stderr, "pelmora-sim: cannot make the folder %s: %s\n", o.out.c_str(), ec.message().c_str());
        code = kExitFailure;
    }
    for (int level = 1; level <= 2 && code == kExitOk; ++level) {
        const std::uint32_t seed = DemoPlayer::seedOf(level);
        const engine::Size size(384, 682);
        LevelDriver driver;
        driver.pressAge = DemoPlayer::PRESS_FRAME;
        // What a new player watches is what one thumb can do.
        driver.pilot.minTapIntervalMs = kThumbIntervalMs;
        CourseRecord record;
        LevelRun run;
        Session session;
        bool ok = recordCourse(level, seed, size, driver.pressAge, record, error);
        driver.record = &record;
        ok = ok && session.launch(level, seed, size, false, error) && playLevel(session, driver, run, error);
        if (ok && run.state != GAME_STATE_WON_LEVEL && run.state != GAME_STATE_WON_FINAL) {
            error = "the autopilot did not win level " + std::to_string(level) + " (" + gameStateName(run.state) +
                    ", " + run.diagnosis + ")";
            ok = false;
        }
        const std::filesystem::path path = std::filesystem::path(o.out) / ("level_" + std::to_string(level) + ".txt");
        if (ok) {
            DemoPlayer::Plan plan;
            plan.seed = seed;
            plan.press = DemoPlayer::PRESS_FRAME;
            plan.taps = run.tapAges;
            // Written beside and renamed, so that a stopped build leaves no half plan.
            const std::filesystem::path part = path.string() + ".part";
            std::ofstream out(part);
            out << DemoPlayer::writePlan(plan);
            out.close();
            std::filesystem::rename(part, path, ec);
            if (!out || ec) {
                error = "cannot write " + path.string();
                ok = false;
            }
        }
        if (!ok) {
            std::fprintf(stderr, "pelmora-sim: %s\n", error.c_str());
            code = kExitFailure;
        } else if (o.verbose) {
            std::fprintf(stderr, "pelmora-sim: %s: %d taps, %d candies\n", path.c_str(), run.taps, run.score);
        }
    }
    shutdownEnvironment(env);
    return code;
}

}  // namespace sim
