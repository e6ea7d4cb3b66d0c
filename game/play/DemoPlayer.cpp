/*
 * Loads a tap plan for each level, checks that it fits the demo's seed and start frame, and then
 * plays the game through the platform's frame driver. startIfAsked() puts beforeStep() and
 * afterStep() in place of the harness's hooks, which they call in turn; launched() has to follow
 * before frames are counted. beforeStep() compares the coming frame with the plan and queues a
 * press or a tap, and afterStep() moves the frame count on. They all work on the one State.
 */
#include "play/DemoPlayer.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>

#include "core/Levels.h"
#include "engine/engine.h"
#include "engine/frame_clock.h"
#include "engine/platform.h"
#include "play/PlayProbe.h"
#include "scenes/BaseLevelScene.h"
#include "services/DataHelper.h"

namespace {

struct State {
    bool on = false;
    DemoPlayer::Plan plans[LEVEL_COUNT];  // by level, from 1
    scripted::LevelWatch watch;
    const BaseLevelScene* ended = nullptr;  // identity only: the level whose message has been seen
    int messageFrames = 0;                   // frames since that message was fully shown
    std::function<void()> harnessBefore, harnessAfter;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

std::string DemoPlayer::planName(int level) { return "demo/level_" + std::to_string(level) + ".txt"; }

// On failure `plan` may be partly filled, so it is to be used only when this returns true. A
// repeated seed or press line replaces the earlier one.
bool DemoPlayer::parsePlan(const std::string& text, Plan& plan, std::string& error) {
    plan = Plan();
    bool haveSeed = false, havePress = false;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string first, second, rest;
        if (!(words >> first)) continue;
        words >> second;
        const bool keyed = first == "seed" || first == "press";
        const std::string& value = keyed ? second : first;
        char* end = nullptr;
        const long v = std::strtol(value.c_str(), &end, 10);
        // A line passes only as one whole number, alone or after its key: "press 120" gives 120,
        // while "press", "12x", "5 6" and "seed 1 2" are refused. The upper limit keeps the casts
        // to int below in range.
        if (value.empty() || *end != '\0' || v < 0 || v > 100000000 || (words >> rest) || (!keyed && !second.empty())) {
            error = "line " + std::to_string(number) + ": expected 'seed N', 'press N' or a frame number, found '" +
                    line + "'";
            return false;
        }
        if (first == "seed") {
            plan.seed = static_cast<std::uint32_t>(v), haveSeed = true;
        } else if (first == "press") {
            plan.press = static_cast<int>(v), havePress = true;
        } else {
            // Equal frames are refused too: the binary search in beforeStep() needs the taps in
            // order.
            if (!plan.taps.empty() && v <= plan.taps.back()) {
                error = "line " + std::to_string(number) + ": the tap frames do not go up";
                return false;
            }
            plan.taps.push_back(static_cast<int>(v));
        }
    }
    if (!haveSeed || !havePress) {
        error = "no 'seed' or 'press' line";
        return false;
    }
    // Checked after the loop because the press line may come after the taps. They ascend, so the
    // first one decides: with press 120, a first tap at 120 fails and one at 121 passes.
    if (plan.taps.empty() || plan.taps.front() <= plan.press) {
        error = "no taps after the start button is pressed";
        return false;
    }
    return true;
}

std::string DemoPlayer::writePlan(const Plan& plan) {
    std::string out = "# The autopilot's winning taps, by frame of the level since it came on screen.\n";
    out += "seed " + std::to_string(plan.seed) + "\npress " + std::to_string(plan.press) + "\n";
    for (int t : plan.taps) out += std::to_string(t) + "\n";
    return out;
}

bool DemoPlayer::isOn() { return state().on; }

bool DemoPlayer::turnOn(std::string& error) {
    State& s = state();
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        const std::string name = planName(level);
        const std::string path = engine::FileUtils::instance().fullPathForFilename(name);
        const auto text = path.empty() ? std::nullopt : engine::FileUtils::readFile(path);
        if (!text) {
            error = "the demo's plan " + name + " is not in the assets at " +
                    engine::FileUtils::instance().getAssetRoot() + " (the build makes it with pelmora-sim)";
            return false;
        }
        Plan plan;
        std::string why;
        if (!parsePlan(*text, plan, why)) {
            error = "the demo's plan " + path + " is broken: " + why;
            return false;
        }
        // The taps fit only the course they were made on, so a plan with another seed or start
        // frame is refused here rather than played to a loss.
        if (plan.seed != seedOf(level) || plan.press != PRESS_FRAME) {
            error = "the demo's plan " + path + " was made for another course (seed " + std::to_string(plan.seed) +
                    ", press " + std::to_string(plan.press) + "); build it again";
            return false;
        }
        s.plans[level - 1] = std::move(plan);
    }
    // Reached only when the plan of each level has passed, since beforeStep() reads them without
    // further checks.
    s.on = true;
    s.watch.reset();
    s.ended = nullptr;
    DataHelper::keepLevelInMemory(GAME_LEVEL_1);
    return true;
}

// Puts the harness's hooks back before State is cleared, because the clearing drops the only
// copies kept here.
void DemoPlayer::turnOff() {
    State& s = state();
    if (s.on) {
        engine::platform::FrameDriver driver = engine::platform::frameDriver();
        driver.onTheClock = false;
        driver.beforeStep = s.harnessBefore;
        driver.afterStep = s.harnessAfter;
        engine::platform::setFrameDriver(driver);
    }
    s = State();
    DataHelper::keepLevelInMemory(std::nullopt);
}

int DemoPlayer::startIfAsked() {
    const auto& parameters = engine::platform::parameters();
    const auto it = parameters.find("demo");
    if (it == parameters.end() || it->second != "1") return 0;
    std::string error;
    if (!turnOn(error)) {
        engine::logError("demo", error + "; the game starts as usual");
        return 0;
    }
    State& s = state();
    // The first level is not reached through a message button, so its seed is set here; later ones
    // are set in beforeStep().
    engine::Random::seed(seedOf(1));
    // The harness's hooks keep running around every frame, inside ours.
    engine::platform::FrameDriver driver = engine::platform::frameDriver();
    // Saved before the driver is changed: read afterwards, they would be the demo's own hooks, and
    // beforeStep() would call itself without end.
    s.harnessBefore = driver.beforeStep;
    s.harnessAfter = driver.afterStep;
    driver.onTheClock = true;
    driver.fixedSeconds = 1.0 / 60.0;
    driver.beforeStep = &DemoPlayer::beforeStep;
    driver.afterStep = &DemoPlayer::afterStep;
    engine::platform::setFrameDriver(driver);
    return 1;
}

void DemoPlayer::launched() {
    // This call only notes the first level and leaves its age at 0, so that the first frame run
    // counts as 1.
    if (isOn()) state().watch.afterStep();
}

void DemoPlayer::beforeStep() {
    State& s = state();
    if (s.harnessBefore) s.harnessBefore();
    BaseLevelScene* level = scripted::shownLevel();
    if (!s.on || !level) return;
    const int coming = s.watch.levelAge() + 1;  // the frame about to run
    const Plan& plan = s.plans[level->getGameLevel() - 1];
    const int gameState = level->getGameState();
    if (gameState == GAME_STATE_READY) {
        // An exact match, so the press is queued once: with press 120 it happens when the level's
        // age is 119.
        if (coming == plan.press) scripted::pressNext(scripted::tipStartButton());
    } else if (gameState == GAME_STATE_RUNNING) {
        // The taps are few and ascending: a binary search finds whether one is due.
        if (std::binary_search(plan.taps.begin(), plan.taps.end(), coming)) scripted::tapNext();
    } else if (scripted::messageDialogShown()) {
        if (level != s.ended) {
            s.ended = level;
            s.messageFrames = 0;
        }
        // The count runs on past MESSAGE_FRAMES, so the button is pressed once for each message,
        // on its 150th frame, and not again while the message is still there.
        if (++s.messageFrames != MESSAGE_FRAMES) return;
        // On to the next level after a win, the same one again after a loss;
        // its course is the one its plan was made on.
        const bool won = gameState == GAME_STATE_WON_LEVEL || gameState == GAME_STATE_WON_FINAL;
        const int next = won ? level->getNextGameLevel() : level->getGameLevel();
        if (engine::Node* button = scripted::messageButton()) {
            const std::uint32_t seed = seedOf(next);
            // Queued ahead of the press, so that the random engine is already seeded when the
            // button leads to the next level; otherwise its course would not match the plan.
            engine::SceneController::instance().queueInput([seed] { engine::Random::seed(seed); });
            scripted::pressNext(button);
        }
    }
}

void DemoPlayer::afterStep() {
    State& s = state();
    if (s.on) s.watch.afterStep();
    if (s.harnessAfter) s.harnessAfter();
}
