// `pelmora-sim flow`: the way from level to level, as a player goes it.
// Level 1 is won and its next-level button pressed; level 2 is lost and
// retried, then won, and its replay button pressed; level 1 is lost and
// retried. After every step the scene, the saved level and the fresh HUD
// are checked.
#include <cstdio>
#include <string>

#include "services/DataHelper.h"
#include "core/GameConstants.h"
#include "commands.h"
#include "course.h"
#include "scenes/BaseLevelScene.h"

namespace sim {

namespace {

/// Frame (level age) in which the start button is pressed once a level has
/// come in through the fade: after the fade is over and touches are back.
constexpr int kFadePressAge = 80;
constexpr int kFadeFrames = 3 * 60;

class Checks {
public:
    void check(bool held, const std::string& what) {
        std::printf("%s %s\n", held ? "ok  " : "FAIL", what.c_str());
        std::fflush(stdout);
        ++(held ? _held : _failed);
    }
    int held() const { return _held; }
    int failed() const { return _failed; }

private:
    int _held = 0;
    int _failed = 0;
};

std::string levelText(int level) { return "level " + std::to_string(level); }

/// A level that has just come in: its number, a fresh score and bar, the tip dialog up.
void checkFresh(Checks& checks, Session& session, int level, int savedLevel, const std::string& how) {
    BaseLevelScene* l = session.level();
    checks.check(l && l->getGameLevel() == level, how + ": " + levelText(level) + " is shown");
    if (!l) return;
    checks.check(l->getGameState() == GAME_STATE_READY && l->getTipDialog() && session.tipStartButton(),
                 how + ": it waits behind the tip dialog");
    checks.check(l->getScore() == 0 && l->getProgress() == 0.0f && l->getProgressSlider()->getValue() == 0,
                 how + ": the score and the bar start at 0");
    checks.check(DataHelper::getLevel() == savedLevel, how + ": the saved level is " + std::to_string(savedLevel) +
                                                           " (it is " + std::to_string(DataHelper::getLevel()) + ")");
}

/// Presses the message dialog's button (seeding the random engine just
/// before, so that the next course is the one recorded) and steps until a
/// new level shows. False when none comes.
bool pressThrough(Session& session, std::uint32_t seed) {
    engine::Node* button = session.messageButton();
    if (!button) return false;
    const BaseLevelScene* old = session.level();
    session.seedNext(seed);
    session.pressNext(button);
    for (int i = 0; i < kFadeFrames; ++i) {
        session.step();
        if (session.level() && session.level() != old) return true;
    }
    return false;
}

bool play(Session& session, const CourseRecord* record, int pressAge, LevelRun& run, bool verbose) {
    LevelDriver driver;
    driver.pressAge = pressAge;
    driver.record = record;
    driver.verbose = verbose;
    std::string error;
    if (!playLevel(session, driver, run, error)) {
        std::fprintf(stderr, "pelmora-sim: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int runFlow(const FlowOptions& o) {
    Environment env;
    if (!startCommandEnvironment(env, o.assets, o.language)) return kExitFailure;
    std::string error;
    const engine::Size small(DESIGN_SIZE.width, DESIGN_SIZE.height);
    const std::uint32_t seed1 = o.seed;
    const std::uint32_t seed2 = o.seed + 1;
    Checks checks;
    int code = kExitOk;
    {
        // The courses, recorded as they will come: level 1 at the launch,
        // level 2 through the fade.
        CourseRecord course1, course2;
        if (!recordCourse(1, seed1, small, kLaunchPressAge, course1, error) ||
            !recordCourse(2, seed2, small, kFadePressAge, course2, error)) {
            std::fprintf(stderr, "pelmora-sim: %s\n", error.c_str());
            shutdownEnvironment(env);
            return kExitFailure;
        }

        Session session;
        if (!session.launch(1, seed1, small, false, error)) {
            std::fprintf(stderr, "pelmora-sim: %s\n", error.c_str());
            shutdownEnvironment(env);
            return kExitFailure;
        }
        checkFresh(checks, session, 1, 1, "launch with level 1 saved");

        LevelRun run;
        bool ok = play(session, &course1, kLaunchPressAge, run, o.verbose);
        checks.check(ok && run.finished && run.state == GAME_STATE_WON_LEVEL && run.score >= 12,
                     "level 1 is won by the autopilot (" + std::string(gameStateName(run.state)) + ", " +
                         std::to_string(run.score) + " candies)");
        checks.check(DataHelper::getLevel() == 2, "winning level 1 saves level 2");
        checks.check(session.messageButton() != nullptr, "the message dialog offers the next level");

        ok = ok && pressThrough(session, seed2);
        checks.check(ok, "the next-level button brings a new level in");
        if (ok) checkFresh(checks, session, 2, 2, "next level");

        // A loss on level 2: nothing is tapped.
        ok = ok && play(session, nullptr, kFadePressAge, run, o.verbose);
        checks.check(ok && run.finished &&
                         (run.state == GAME_STATE_LOST_CANDY || run.state == GAME_STATE_LOST_KM),
                     "level 2 without taps is lost (" + std::string(gameStateName(run.state)) + ")");
        checks.check(DataHelper::getLevel() == 2, "the loss leaves the saved level at 2");
        ok = ok && pressThrough(session, seed2);
        checks.check(ok, "the retry button brings a new level in");
        if (ok) checkFresh(checks, session, 2, 2, "retry");

        ok = ok && play(session, &course2, kFadePressAge, run, o.verbose);
        checks.check(ok && run.finished && run.state == GAME_STATE_WON_FINAL && run.score >= 18,
                     "level 2 is won by the autopilot (" + std::string(gameStateName(run.state)) + ", " +
                         std::to_string(run.score) + " candies)");
        checks.check(DataHelper::getLevel() == 1, "winning level 2 saves level 1");

        ok = ok && pressThrough(session, seed1 + 2);
        checks.check(ok, "the replay button brings a new level in");
        if (ok) checkFresh(checks, session, 1, 1, "replay");

        // A loss on level 1, and its retry.
        ok = ok && play(session, nullptr, kFadePressAge, run, o.verbose);
        checks.check(ok && run.finished &&
                         (run.state == GAME_STATE_LOST_CANDY || run.state == GAME_STATE_LOST_KM),
                     "level 1 without taps is lost (" + std::string(gameStateName(run.state)) + ")");
        checks.check(DataHelper::getLevel() == 1, "the loss leaves the saved level at 1");
        ok = ok && pressThrough(session, seed1 + 3);
        checks.check(ok, "the retry button brings a new level in");
        if (ok) checkFresh(checks, session, 1, 1, "retry");
    }
    std::printf("flow: %d checks held, %d failed\n", checks.held(), checks.failed());
    if (checks.failed() > 0) code = kExitFailure;
    shutdownEnvironment(env);
    return code;
}

}  // namespace sim
