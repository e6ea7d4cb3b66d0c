#pragma once
// The commands of pelmora-sim and what they share.

#include <cstdint>
#include <string>
#include <vector>

#include "autopilot.h"
#include "course.h"
#include "engine/math.h"
#include "session.h"

namespace engine::desktop {
class SoundRecording;
}

namespace sim {

struct PlayOptions {
    int level = 1;
    std::uint32_t seed = 1;
    std::string language = "en";
    std::string assets;
    bool autopilot = false;
    std::string tapsFile;
    double randomTaps = -1;  ///< taps per second; negative: off
    double maxSeconds = 300;
    std::string framesOut;
    int every = 1;
    engine::Size size{384, 682};
    std::string saveTaps;
    std::string recordSound;  ///< the mix, raw float stereo, through SDL's disk audio driver
    PilotOptions pilot;       ///< with --autopilot
    bool verbose = false;
};

struct MapOptions {
    int level = 1;
    std::uint32_t seed = 1;
    std::string out;
    std::string assets;
    std::string language = "en";
    bool autopilot = false;
    bool outlines = false;
    PilotOptions pilot;  ///< with --autopilot
    bool verbose = false;
};

/// A person with one thumb, as the trial models him by default.
constexpr double kThumbIntervalMs = 133;  ///< a press and a release: 8 frames
constexpr double kReactionMs = 200;       ///< from seeing to a new plan: 12 frames

struct TrialOptions {
    int level = 1;
    double jitterMs = 33;
    /// How the person's line is planned and how fast he taps: his own values
    /// over the autopilot's, set where the command line is read (main.cpp).
    PilotOptions pilot;
    int runs = 40;
    std::uint32_t seed = 1;
    bool flatFloors = false;
    int jobs = 0;  ///< processes at once; 0: one per core
    std::string assets;
    std::string language = "en";
    bool verbose = false;
};

struct DemoPlanOptions {
    std::string out;
    std::string assets;
    bool verbose = false;
};

struct FlowOptions {
    std::uint32_t seed = 1;
    std::string assets;
    std::string language = "en";
    bool verbose = false;
};

/// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int runPlay(const PlayOptions& options);
int runMap(const MapOptions& options);
int runFlow(const FlowOptions& options);
int runTrial(const TrialOptions& options);
int runDemoPlans(const DemoPlanOptions& options);

/// The frame in which the start button is pressed after a launch.
constexpr int kLaunchPressAge = scripted::kStartPressAge;

/// One level played to its end in a session that is already launched (or
/// whose level has just come in): presses the start button in the frame of
/// level age `pressAge`, taps as `tapAt` says (or as the autopilot plans,
/// given its course record), and steps until the message dialog is fully
/// shown or `maxFrames` frames have gone by.
struct LevelRun {
    bool finished = false;  ///< the message dialog came up
    int state = 0;
    int score = 0;
    int expectedCandy = 0;
    int progress = 0;
    int frames = 0;         ///< frames of this level
    int taps = 0;
    std::vector<std::string> eaten;
    std::vector<int> tapAges;
    bool measuredClearance = false;
    float clearance = 0;
    std::vector<float> slideClearance;  ///< the smallest clearance over each slide (index: slide - 1)
    int mostTapsInASecond = 0;
    int closestTaps = 0;    ///< frames between the two closest taps (0: fewer than two)
    int tapsHeld = 0;       ///< a person's taps that came later than his timing (see TimingPlayer)
    int earlyTapsHeld = 0;
    /// Where a lost run ended: the slide of what the hero touched ("1_23"), and
    /// what it was ('g' floor, 'c' cloud, 'o' obstacle, 'f' the flag, short of candies).
    std::string deathSlide;
    char deathKind = 0;
    int replans = 0;
    std::vector<PlanEvent> plans;  ///< every plan the autopilot made, and why
    double planSeconds = 0;
    std::string diagnosis;
    /// The hero's path: course x, y and radius, one entry per frame of the run.
    std::vector<float> pathX, pathY, pathR;
};


struct LevelDriver {
    int pressAge = kLaunchPressAge;
    int maxFrames = 300 * 60;
    const CourseRecord* record = nullptr;  ///< autopilot when set
    const std::vector<int>* tapAges = nullptr;
    double randomTaps = -1;
    std::uint32_t randomSeed = 1;
    bool keepPath = false;
    /// The autopilot's plans; its tap limits hold for a person's taps too.
    PilotOptions pilot;
    const SharedGuides* guides = nullptr;  ///< see Autopilot
    /// A person's timing (milliseconds of Gaussian error per tap) on the
    /// autopilot's line, from a stream seeded with `playerSeed`; negative: exact.
    double jitterMs = -1;
    std::uint32_t playerSeed = 1;
    bool verbose = false;
    /// Pictures: every `every` frames into `framesOut` (offscreen sessions only).
    std::string framesOut;
    int every = 1;
    /// When the sound is recorded: every frame waits for the mix to reach its time.
    const engine::desktop::SoundRecording* sound = nullptr;
};

bool playLevel(Session& session, const LevelDriver& driver, LevelRun& run, std::string& error);

/// Before a session is launched: when the driver's plans may know only what
/// the screen shows, builds the guides that a practised player knows by heart
/// into `guides` and hands them to the driver (see buildByHeartGuides).
bool prepareGuides(int level, LevelDriver& driver, SharedGuides& guides, std::string& error);

/// {"level": ..., "state": ..., ...} for a run.
std::string runJson(int level, std::uint32_t seed, const LevelRun& run);

}  // namespace sim
