// `pelmora-sim play`: one level, tapped by a file, at random or by the autopilot.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "autopilot.h"
#include "commands.h"
#include "course.h"
#include "player.h"
#include "viability.h"
#include "engine/file_utils.h"
#include "engine/offscreen.h"
#include "engine/sound_recording.h"
#include "scenes/BaseLevelScene.h"
#include "sprites/TomSprite.h"

namespace sim {

namespace {

using scripted::jsonString;

/// The smallest distance between the hero and anything solid now, and the
/// slide he is over.
float clearanceNow(Session& session, int& slide) {
    // The pointer is fetched anew on each call, and slide is set to 0 first so that an early
    // return leaves no slide for the caller to record.
    TomSprite* tom = session.tom();
    slide = 0;
    // Without a hero or his body the result is the largest float, which leaves the caller's
    // running minimum unchanged.
    if (!tom || !tom->getPhysicsBody()) return std::numeric_limits<float>::max();
    const engine::Vec2 centre = tom->getPhysicsBody()->getPosition();
    // The hero counts as a circle of 40 points at scale 1, so a scale of 0.5 gives a radius of 20.
    const float r = 40.0f * tom->getScale();
    float best = std::numeric_limits<float>::max();
    const FrameGeometry g = captureGeometry(session, nullptr);
    // Distances run from his centre, so the radius comes off; a result below 0 means that the
    // circle reaches over an outline. The goals are not looked at, so nearing the flag does not
    // lower the room.
    for (const Outline& o : g.solids) best = std::min(best, distanceToOutline(o, centre) - r);
    // Slides are 384 points wide and counted from 1: a course x of 1000 gives 1000 / 384 = 2.6,
    // floored to 2, hence slide 3. Flooring instead of truncating puts an x just left of 0 on
    // slide 0, which the caller skips, rather than on slide 1.
    slide = static_cast<int>(std::floor((BaseLevelScene::TOM_X + g.scroll) / 384.0f)) + 1;
    return best;
}

/// Where a run that has just ended did so: what the hero touched, if it was lost.
void noteEnd(Session& session, LevelRun& run) {
    const int state = session.state();
    // For a state other than these two losses, deathSlide and deathKind keep the values of a fresh
    // LevelRun.
    if (state != GAME_STATE_LOST_KM && state != GAME_STATE_LOST_CANDY) return;
    TomSprite* tom = session.tom();
    if (!tom || !tom->getPhysicsBody()) return;
    const engine::Vec2 centre = tom->getPhysicsBody()->getPosition();
    const float r = 40.0f * tom->getScale();
    const FrameGeometry g = captureGeometry(session, nullptr);
    const Outline* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    // A crash and a flag reached short of candies both end here; what he
    // touches is the nearest outline.
    for (const auto* list : {&g.solids, &g.goals})
        for (const Outline& o : *list) {
            // The strict comparison below keeps the first of equally near outlines, and solids
            // come before goals, so a tie goes to the solid. The pointer kept leads into g, which
            // has to outlive its use further down.
            const float d = distanceToOutline(o, centre) - r;
            if (d < best) best = d, nearest = &o;
        }
    if (!nearest) return;
    // Slide 7 of level 1 becomes 1_07, the form in which runPlay also lists the room by slide.
    char name[16];
    std::snprintf(name, sizeof name, "%d_%02d", session.level()->getGameLevel(), nearest->slide);
    run.deathSlide = name;
    run.deathKind = nearest->kind;
}

}  // namespace

// Puts the whole result on one line without a line end, which runPlay adds. Texts go through
// jsonString, so that a quote in a name cannot break the object.
std::string runJson(int level, std::uint32_t seed, const LevelRun& run) {
    std::ostringstream out;
    out << "{\"level\": " << level << ", \"state\": " << jsonString(gameStateName(run.state))
        << ", \"score\": " << run.score << ", \"expected_candy\": " << run.expectedCandy
        << ", \"progress\": " << run.progress;
    // Frames turn into game time at 60 a second, whatever the wall time was: 1530 frames print as
    // 25.50.
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(run.frames) / 60.0);
    out << ", \"seconds\": " << seconds << ", \"taps\": " << run.taps << ", \"eaten\": [";
    for (std::size_t i = 0; i < run.eaten.size(); ++i) out << (i ? ", " : "") << jsonString(run.eaten[i]);
    out << "], \"clearance\": ";
    // playLevel sets measuredClearance when the driver has a record, so runs tapped by a file or
    // at random print null. Infinity and NaN have no form in JSON and become null as well.
    if (run.measuredClearance && std::isfinite(run.clearance)) {
        char c[32];
        std::snprintf(c, sizeof c, "%.2f", static_cast<double>(run.clearance));
        out << c;
    } else {
        out << "null";
    }
    out << ", \"seed\": " << seed << ", \"finished\": " << (run.finished ? "true" : "false")
        << ", \"frames\": " << run.frames << "}";
    return out.str();
}

// Guides are built when the pilot's horizon is kScreenHorizon; for other horizons this succeeds at
// once and leaves driver.guides alone. On success the driver keeps a pointer to the caller's
// guides, so they must live until playLevel has returned.
bool prepareGuides(int level, LevelDriver& driver, SharedGuides& guides, std::string& error) {
    if (driver.pilot.horizon != kScreenHorizon) return true;
    if (!buildByHeartGuides(level, false, marginsTried(driver.pilot), driver.pilot.lockFrames(), guides, error))
        return false;
    driver.guides = &guides;
    return true;
}

// Plays the level that the session already shows until its message dialog comes up or maxFrames
// steps have run. A lost level still returns true, with the loss in run.state; false means that
// the run itself could not go on, and error says why. In that case run may be only partly filled.
bool playLevel(Session& session, const LevelDriver& driver, LevelRun& run, std::string& error) {
    run = LevelRun();
    BaseLevelScene* level = session.level();
    if (!level) {
        error = "no level is showing";
        return false;
    }
    // Kept for comparing addresses after each step; a level that has been replaced must not be
    // read through the old pointer.
    const BaseLevelScene* const mine = level;
    run.expectedCandy = level->getExpectedCandy();

    std::unique_ptr<Autopilot> pilot;
    std::unique_ptr<TimingPlayer> player;
    // A record is what brings in the autopilot, and the player exists only on top of it, since he
    // follows its plan. A jitter of 0 still makes a player, one with exact timing who keeps to the
    // tap limits; a negative one lets the autopilot tap by itself.
    if (driver.record) {
        pilot = std::make_unique<Autopilot>(*driver.record, driver.pilot, driver.guides, driver.verbose);
        if (driver.jitterMs >= 0)
            player = std::make_unique<TimingPlayer>(driver.jitterMs, driver.pilot.minTapInterval(),
                                                    driver.pilot.maxTapsPerSecond, driver.playerSeed);
        run.measuredClearance = true;
        run.clearance = std::numeric_limits<float>::max();
    }
    // The random taps have a generator of their own, so drawing them takes nothing from the random
    // stream that the session seeded for the game. The product wraps around at 32 bits; seed 0
    // gives 97.
    std::mt19937 random(driver.randomSeed * 2654435761u + 97u);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    // Taps per second become a chance for each frame: 3 a second is 3 / 60 = 0.05. That is an
    // average, so a given second may hold more or fewer.
    const double tapChance = driver.randomTaps > 0 ? driver.randomTaps / 60.0 : 0.0;
    std::size_t nextTap = 0;
    std::vector<int> fileTaps;
    if (driver.tapAges) {
        // A sorted copy lets nextTap move forward through the list once, whatever order the file
        // had, and leaves the caller's list as it was.
        fileTaps = *driver.tapAges;
        std::sort(fileTaps.begin(), fileTaps.end());
    }
    if (!driver.framesOut.empty()) {
        // A folder that is already there is no error, and frames from an earlier run stay in it
        // unless a new one has the same name.
        std::error_code ec;
        std::filesystem::create_directories(driver.framesOut, ec);
        if (ec) {
            error = "cannot make the folder " + driver.framesOut + ": " + ec.message();
            return false;
        }
    }

    // The mix time that corresponds to session frame 0; a negative value means that it is not yet
    // known. It is worked out in the first pass below, because the mix may have been running for a
    // while by then.
    double soundBase = -1;
    for (int n = 0; n < driver.maxFrames; ++n) {
        // levelAge() counts the frames already run, so the coming one is one higher. Plans, tap
        // files and the session's own tap list use this same numbering.
        const int age = session.levelAge() + 1;  // the frame about to run
        // The start button is pressed in this one frame, ahead of step(), so the dialog has to be
        // up by then or the run fails.
        if (age == driver.pressAge) {
            engine::Node* start = session.tipStartButton();
            if (!start) {
                error = "the tip dialog has no start button";
                return false;
            }
            session.pressNext(start);
        }
        // One source decides on the tap, in this order: the player, the bare autopilot, the file,
        // chance. Taps from a file are therefore not looked at when there is a record.
        bool tap = false;
        if (player) {
            tap = player->wantTap(session, *pilot);
        } else if (pilot) {
            tap = pilot->wantTap(session);
        } else if (driver.tapAges) {
            while (nextTap < fileTaps.size() && fileTaps[nextTap] < age) ++nextTap;
            // Repeats of a frame are used up together and make one tap: 120, 120, 180 taps twice.
            // Frames that have already passed were skipped by the loop above, so they cannot hold
            // up later ones.
            while (nextTap < fileTaps.size() && fileTaps[nextTap] == age) {
                tap = true;
                ++nextTap;
            }
        } else if (tapChance > 0) {
            tap = uniform(random) < tapChance;
        }
        // A tap that the session turns down is not recorded, so run.tapAges can be shorter than
        // the list of taps asked for.
        if (tap && session.tapNext()) run.tapAges.push_back(age);

        // Read before the step, so that the frame in which the state leaves running can be told
        // from the frames after it.
        const bool wasRunning = session.state() == GAME_STATE_RUNNING;
        if (driver.sound) {
            // The mix runs ahead on its own thread; each frame starts when the
            // mix has reached its time, so its sounds land where they belong.
            if (soundBase < 0) soundBase = driver.sound->mixedSeconds() - session.frame() * kFrame;
            driver.sound->waitForMix(soundBase + session.frame() * kFrame);
        }
        session.step();
        // This has to come before the session is measured or observed again; otherwise the figures
        // of another level would be mixed into this run.
        if (session.level() != mine) {
            error = "the level was replaced while it was being played";
            return false;
        }
        // Called just once per ending, straight after the step that caused it, while the hero is
        // still where he touched something.
        if (wasRunning && session.state() != GAME_STATE_RUNNING) noteEnd(session, run);
        if (pilot) {
            // The pilot sees the frame after it has run. While a tap of the player is on its way,
            // mayReplan() is false, because a new plan would make him drop that tap.
            pilot->observe(session, !player || player->mayReplan());
            // The frame that ends the run is no longer in the running state, so the contact of a
            // crash does not enter the clearance.
            if (session.state() == GAME_STATE_RUNNING) {
                int slide = 0;
                const float c = clearanceNow(session, slide);
                run.clearance = std::min(run.clearance, c);
                if (slide > 0) {
                    // Slide n is kept at index n - 1. Growing the list fills it with the largest
                    // float, which marks slides without a measurement; runPlay leaves those out
                    // when it prints.
                    if (static_cast<int>(run.slideClearance.size()) < slide)
                        run.slideClearance.resize(static_cast<std::size_t>(slide), std::numeric_limits<float>::max());
                    float& best = run.slideClearance[static_cast<std::size_t>(slide - 1)];
                    best = std::min(best, c);
                }
            }
        }
        // The three path lists grow together, so one index gives the x, height and radius of the
        // same frame. The x is in course coordinates: his fixed column plus the scroll.
        if (driver.keepPath && session.state() == GAME_STATE_RUNNING) {
            const FrameGeometry g = captureGeometry(session, nullptr);
            if (TomSprite* tom = session.tom()) {
                run.pathX.push_back(BaseLevelScene::TOM_X + g.scroll);
                run.pathY.push_back(tom->getPositionY());
                run.pathR.push_back(40.0f * tom->getScale());
            }
        }
        // The test for every > 0 must stand before the remainder, which would otherwise divide by
        // zero. With every at 10, frames 10, 20, 30 and so on are saved.
        if (!driver.framesOut.empty() && session.offscreen() && driver.every > 0 &&
            session.levelAge() % driver.every == 0) {
            char name[64];
            std::snprintf(name, sizeof name, "/frame_%06d.png", session.levelAge());
            if (!session.offscreen()->savePng(driver.framesOut + name)) {
                error = "cannot write " + driver.framesOut + name;
                return false;
            }
        }
        // The dialog ends the loop, not the change of state, so the frames between a loss or win
        // and its message are still played and counted. Running out of maxFrames leaves finished
        // unset.
        if (session.messageDialogShown()) {
            run.finished = true;
            break;
        }
    }
    level = session.level();
    run.state = level->getGameState();
    run.score = level->getScore();
    // A level without a progress slider reports 0.
    run.progress = level->getProgressSlider() ? level->getProgressSlider()->getValue() : 0;
    run.frames = session.levelAge();  // frames since the level came in
    run.taps = static_cast<int>(run.tapAges.size());
    run.mostTapsInASecond = mostTapsInASecond(run.tapAges);
    run.closestTaps = closestTaps(run.tapAges);
    if (player) {
        run.tapsHeld = player->tapsHeld();
        run.earlyTapsHeld = player->earlyTapsHeld();
    }
    for (const CandyId& c : session.eaten()) run.eaten.push_back(c.name());
    if (pilot) {
        run.replans = pilot->replans();
        run.plans = pilot->planEvents();
        run.planSeconds = pilot->planSeconds();
        run.diagnosis = pilot->diagnosis();
    }
    return true;
}

namespace {

/// A taps file holds a frame number a line: even a tap in every frame of the
/// longest run (3600 s) with a comment on each line is well under this.
constexpr std::size_t kMaxTapsFileBytes = 8u << 20;

// The size limit leaves about 38 bytes for each of the 216000 frames in 3600 s. A missing file
// gets its own wording; for other failures the reader's reason is passed on.
bool readTaps(const std::string& path, std::vector<int>& taps, std::string& error) {
    // A folder, a pipe or /dev/zero is refused, not read as no taps or for ever.
    std::string text, why;
    const auto read = engine::FileUtils::readPlainFile(path, kMaxTapsFileBytes, true, text, why);
    if (read == engine::FileUtils::ReadResult::MISSING) why = "there is no such file";
    if (read != engine::FileUtils::ReadResult::OK) {
        error = "cannot read the taps file " + path + ": " + why;
        return false;
    }
    if (!scripted::parseTaps(text, taps, error)) {
        error = path + ":" + error;
        return false;
    }
    return true;
}

bool writeTaps(const std::string& path, const std::vector<int>& taps, std::string& error) {
    std::ofstream out(path);
    if (!out) {
        error = "cannot write the taps file " + path;
        return false;
    }
    for (int t : taps) out << t << '\n';
    // Output is buffered, so a full disk may show up only when the rest is written out. Closing
    // before the second check lets that failure be reported.
    out.close();
    if (!out) {
        error = "cannot write the taps file " + path;
        return false;
    }
    return true;
}

}  // namespace

// Goes through fixed stages: environment, taps file, course and guides, sound, launch, play,
// saving. Once ok is false the later stages are skipped and the first error is printed. Losing the
// level is not a failure: the exit code stays kExitOk.
int runPlay(const PlayOptions& o) {
    Environment env;
    if (!startCommandEnvironment(env, o.assets, o.language)) return kExitFailure;
    std::string error;
    int code = kExitOk;
    {
        // The inner block makes the session and the sound recording go away before
        // shutdownEnvironment() stops the platform. The driver only points to the taps, record,
        // guides and sound, so these have to stay in scope while it plays.
        LevelDriver driver;
        driver.maxFrames = static_cast<int>(std::lround(o.maxSeconds * 60.0));
        driver.randomTaps = o.randomTaps;
        driver.randomSeed = o.seed;
        driver.verbose = o.verbose;
        driver.pilot = o.pilot;
        driver.framesOut = o.framesOut;
        driver.every = o.every;
        std::vector<int> taps;
        CourseRecord record;
        const auto t0 = std::chrono::steady_clock::now();
        bool ok = true;
        if (!o.tapsFile.empty()) {
            ok = readTaps(o.tapsFile, taps, error);
            driver.tapAges = &taps;
        }
        SharedGuides guides;
        if (ok && o.autopilot) {
            // The recording gets the same level, seed, size and press frame as the run below; with
            // different ones the pilot would plan for another course.
            ok = recordCourse(o.level, o.seed, o.size, driver.pressAge, record, error) &&
                 prepareGuides(o.level, driver, guides, error);
            driver.record = &record;
            if (ok && o.verbose)
                std::fprintf(stderr, "pelmora-sim: course recorded (%d frames) in %.2f s\n", record.lastAge,
                             std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        // After the course is recorded, so that only the run itself is heard.
        std::unique_ptr<engine::desktop::SoundRecording> sound;
        if (ok && !o.recordSound.empty()) {
            sound = engine::desktop::SoundRecording::start(o.recordSound, error);
            ok = sound != nullptr;
            driver.sound = sound.get();
        }
        Session session;
        LevelRun run;
        if (ok) ok = session.launch(o.level, o.seed, o.size, !o.framesOut.empty(), error);
        if (ok) ok = playLevel(session, driver, run, error);
        if (sound) sound->waitForMix(sound->mixedSeconds() + 1.0);  // the last effects ring out
        // The taps saved are the ones the game accepted, in the form that readTaps takes back.
        if (ok && !o.saveTaps.empty()) ok = writeTaps(o.saveTaps, run.tapAges, error);
        if (!ok) {
            std::fprintf(stderr, "pelmora-sim: %s\n", error.c_str());
            code = kExitFailure;
        } else {
            if (o.autopilot && !run.diagnosis.empty())
                std::fprintf(stderr, "pelmora-sim: autopilot: %s\n", run.diagnosis.c_str());
            if (o.verbose && !run.slideClearance.empty()) {
                std::fprintf(stderr, "pelmora-sim: the autopilot's room, slide by slide:");
                // Eight slides go on a line: a new line starts at index 0, 8, 16 and so on.
                for (std::size_t i = 0; i < run.slideClearance.size(); ++i)
                    if (run.slideClearance[i] < std::numeric_limits<float>::max())
                        std::fprintf(stderr, "%s %d_%02zu %.1f", i % 8 ? "" : "\n ", o.level, i + 1,
                                     static_cast<double>(run.slideClearance[i]));
                std::fprintf(stderr, "\n");
            }
            if (o.verbose)
                std::fprintf(stderr, "pelmora-sim: %d frames in %.2f s of wall time (planning %.2f s, %d replans)\n",
                             run.frames,
                             std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
                             run.planSeconds, run.replans);
            // Messages go to stderr and stdout holds just the JSON line, so a script can read it
            // directly.
            std::fflush(stderr);
            std::printf("%s\n", runJson(o.level, o.seed, run).c_str());
        }
    }
    shutdownEnvironment(env);
    return code;
}

}  // namespace sim
