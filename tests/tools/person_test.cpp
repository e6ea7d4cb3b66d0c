// What the trial's person may know when he plans, checked on the real game:
// the screen hides a piece that moves at random until it comes on, a
// reaction time lets the old plan run on before a new one takes over, and a
// plan that starts from what he saw a reaction time ago, carried forward
// over his own taps, starts where the hero really is.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "autopilot.h"
#include "commands.h"
#include "course.h"
#include "scenes/BaseLevelScene.h"
#include "session.h"
#include "viability.h"

namespace {

using sim::PlanEvent;
using sim::PlanReason;

class PersonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(sim::initEnvironment(env(), error)) << error;
    }
    static void TearDownTestSuite() { sim::shutdownEnvironment(env()); }
    static sim::Environment& env() {
        static sim::Environment e;
        return e;
    }

    /// One run of `level` on `seed` by the autopilot held to one thumb, with
    /// exact taps unless `jitterMs` is given.
    static sim::LevelRun play(int level, std::uint32_t seed, int horizon, int reactionFrames, double jitterMs = -1,
                              sim::CourseRecord* keep = nullptr) {
        sim::CourseRecord local;
        sim::CourseRecord& record = keep ? *keep : local;
        sim::LevelDriver driver;
        driver.pilot.minTapIntervalMs = sim::kThumbIntervalMs;  // 8 frames
        driver.pilot.reactionMs = reactionFrames * 1000.0 / 60.0;
        driver.pilot.horizon = horizon;
        driver.pilot.margins = {3.0f};
        driver.pilot.maxReplans = 1 << 30;
        driver.jitterMs = jitterMs;
        driver.playerSeed = seed;
        std::string error;
        sim::LevelRun run;
        sim::Session session;
        EXPECT_TRUE(sim::recordCourse(level, seed, engine::Size(384, 682), driver.pressAge, record, error)) << error;
        driver.record = &record;
        EXPECT_TRUE(session.launch(level, seed, engine::Size(384, 682), false, error)) << error;
        EXPECT_TRUE(sim::playLevel(session, driver, run, error)) << error;
        return run;
    }

    static bool won(const sim::LevelRun& run) {
        return run.state == GAME_STATE_WON_LEVEL || run.state == GAME_STATE_WON_FINAL;
    }

    static int count(const sim::LevelRun& run, PlanReason reason) {
        return static_cast<int>(std::count_if(run.plans.begin(), run.plans.end(),
                                              [&](const PlanEvent& e) { return e.reason == reason; }));
    }
};

/// For each random piece of a course: the frame it came on the screen and the
/// last frame in which it is near the hero's column.
std::map<std::pair<int, int>, std::pair<int, int>> randomPieces(const sim::CourseRecord& record) {
    std::map<std::pair<int, int>, std::pair<int, int>> pieces;
    for (int age = 0; age <= record.lastAge; ++age)
        for (const sim::Outline& o : record.at(age)->solids)
            if (o.shownAge >= 0) pieces[{o.slide, o.piece}] = {o.shownAge, age};
    return pieces;
}

TEST_F(PersonTest, TheScreenHidesAPieceThatMovesAtRandomUntilItComesOn) {
    // Knowing the whole course, the autopilot flies level 2 to a win on one
    // plan. Seeing only the screen, it must plan again whenever a piece that
    // moves at random comes on, and no plan reaches further than the screen
    // showed (or than the pieces it showed, until they have gone by).
    const sim::LevelRun whole = play(2, 7, 0, 0);
    EXPECT_TRUE(won(whole)) << whole.diagnosis;
    EXPECT_EQ(whole.plans.size(), 1u);

    sim::CourseRecord record;
    const sim::LevelRun screen = play(2, 7, sim::kScreenHorizon, 0, -1, &record);
    const auto pieces = randomPieces(record);
    ASSERT_GT(pieces.size(), 10u);
    EXPECT_GT(record.screenFrames, 100);  // the level's speed takes about 2 s across the screen
    EXPECT_GT(count(screen, PlanReason::NEW_PIECE), 10);
    EXPECT_EQ(count(screen, PlanReason::SLIP), 0) << "exact taps never leave the line";
    for (const PlanEvent& e : screen.plans) {
        EXPECT_EQ(e.knownAge, e.age);
        int reach = e.knownAge + record.screenFrames;
        for (const auto& [piece, span] : pieces)
            if (span.first <= e.knownAge) reach = std::max(reach, span.second);
        EXPECT_LE(e.reach, std::min(reach, record.lastAge)) << "the plan made in frame " << e.age;
        if (e.reason == PlanReason::NEW_PIECE) {
            EXPECT_EQ(e.sawAge, e.age) << "a piece seen in frame " << e.sawAge;
        }
    }
}

TEST_F(PersonTest, AReactionTimeLetsTheOldPlanRunOnAndPlansFromWhatWasSeen) {
    constexpr int kReaction = 12;  // 200 ms
    // A piece that comes on the screen is planned for a reaction time later,
    // with what the screen showed then; the state he saw then, carried on over
    // his taps, is where the hero is, or the new plans would part from him.
    const sim::LevelRun late = play(2, 7, sim::kScreenHorizon, kReaction);
    ASSERT_GT(count(late, PlanReason::NEW_PIECE), 10);
    EXPECT_EQ(count(late, PlanReason::SLIP), 0);
    for (const PlanEvent& e : late.plans) {
        EXPECT_EQ(e.knownAge, e.age - kReaction);
        if (e.reason == PlanReason::NEW_PIECE) {
            EXPECT_EQ(e.age - e.sawAge, kReaction);
        }
    }
    // After a slip of a person's timing, the old plan goes on for the reaction
    // time (longer while a tap is on its way); without one he plans at once.
    for (const int reaction : {0, kReaction}) {
        SCOPED_TRACE("reaction " + std::to_string(reaction) + " frames");
        const sim::LevelRun run = play(1, 3, sim::kScreenHorizon, reaction, 33.0);
        int slips = 0, soonest = 1 << 30;
        for (const PlanEvent& e : run.plans) {
            if (e.reason != PlanReason::SLIP) continue;
            ++slips;
            soonest = std::min(soonest, e.age - e.sawAge);
        }
        EXPECT_GT(slips, 10);
        EXPECT_EQ(soonest, reaction);
    }
}

TEST_F(PersonTest, AWindowKnowsTheSeenPiecesThatTheGuideByHeartDoesNot) {
    // The guide over the fixed course knows nothing of a piece that moves at
    // random; a window over what the screen has shown leaves no way through
    // the piece itself, and past its end answers as the guide it leads into.
    sim::CourseRecord record;
    std::string error;
    ASSERT_TRUE(sim::recordCourse(2, 7, engine::Size(384, 682), sim::kLaunchPressAge, record, error)) << error;
    const int lock = sim::tapLockFrames(0, 8);
    sim::Viability byHeart;
    byHeart.build(record, 3.0f, record.runningAge, lock, 0, -1);
    // The first random piece near the hero's column.
    int at = -1;
    const sim::Outline* piece = nullptr;
    for (int age = record.runningAge; age <= record.lastAge && !piece; ++age)
        for (const sim::Outline& o : record.at(age)->solids)
            if (o.shownAge >= 0 && o.minX <= BaseLevelScene::TOM_X && o.maxX >= BaseLevelScene::TOM_X) {
                at = age;
                piece = &o;
                break;
            }
    ASSERT_NE(piece, nullptr);
    sim::Viability window;
    const int end = at + 60;
    window.buildWindow(record, 3.0f, at - 60, end, lock, 0, 3, sim::kKnowsAll, byHeart);
    const float y = (piece->minY + piece->maxY) * 0.5f;
    int inside = 0;
    for (int n = 0; n < sim::Viability::kRows; ++n) {
        const float v = sim::Viability::rowSpeed(n);
        inside += byHeart.room(at, 0, y, v) >= 0.0f;
        EXPECT_LT(window.room(at, 0, y, v), 0.0f) << "row " << n << ": a way on inside the piece";
    }
    EXPECT_GT(inside, 0) << "the guide by heart already knew the piece";
    for (int age = end + 1; age < end + 30; ++age)
        for (int n = 0; n < sim::Viability::kRows; n += 7)
            EXPECT_EQ(window.room(age, 2, 300.0f, sim::Viability::rowSpeed(n)),
                      byHeart.room(age, 2, 300.0f, sim::Viability::rowSpeed(n)));
}

}  // namespace
