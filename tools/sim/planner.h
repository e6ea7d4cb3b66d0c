#pragma once
// The autopilot's search: from a state of the hero at some frame, the taps
// that bring him to the flag with at least the level's candies and as much
// room around him as can be had.
//
// A beam search over frames. Every state branches on "tap" and "no tap" and
// moves with the exact hero model; states that come within the safety margin
// of a solid outline are dropped; candies are eaten by the game's own rule
// (touching at the start of the physics step, or during it). Near-equal
// states are merged (position and speed buckets, per candy count), and each
// candy count keeps a bounded number of states: half of them chosen for
// room, half for being on course for the next candy, so that neither a safe
// but hungry nor a greedy but cornered line crowds the other out.

#include <cstdint>
#include <string>
#include <vector>

#include "course.h"
#include "hero.h"
#include "viability.h"

namespace sim {

/// What a plan keeps to unless it is told otherwise (see PilotOptions).
constexpr float kDefaultMargin = 3.0f;    ///< points
constexpr int kDefaultBeam = 100;         ///< states per candy count
constexpr float kDefaultRoomCap = 40.0f;  ///< points

struct PlanRequest {
    const CourseRecord* record = nullptr;
    int startAge = 0;      ///< the state below is the one after this frame
    HeroState start;
    std::uint64_t eatenMask = 0;  ///< candies (by record index) already eaten
    float margin = kDefaultMargin;  ///< points kept between the hero and anything solid
    int width = kDefaultBeam;       ///< states kept per candy count
    int levels = 3;        ///< candy counts kept (the highest ones)
    const Viability* viability = nullptr;  ///< built with the same margin; optional
    /// At most this many taps within any 60 frames (a second); 0: no limit.
    int maxTapsPerSecond = 0;
    /// Frames from one tap to the next at least (a thumb presses and lets go
    /// for each); 0 or 1: a tap may come in every frame.
    int minTapInterval = 0;
    /// What the plan may know of the pieces whose motion is drawn at random:
    /// those shown on the screen up to this frame (see Outline::shownAge).
    int knownAge = kKnowsAll;
    /// Room (points) beyond which a line counts as no safer.
    float roomCap = kDefaultRoomCap;
    /// Lines are kept for the smallest room along them as well as for the room
    /// at their end (lines that a slip of the timing cannot throw off).
    bool pathRoom = false;
    /// Frames looked ahead; 0: as far as the flag. A plan that stops short
    /// ends on the line with the most candies and the most room...
    int horizon = 0;
    /// ...less this much for each point that its end is off the next candy to
    /// come (the nearer the candy, the more): where a player who knows the
    /// course by heart knows he must be next. 0: the room alone.
    float nextCandyWeight = 0.0f;
    /// The taps before the plan starts: bit k is a tap in frame startAge - k.
    std::uint64_t tapHistory = 0;
};

struct Plan {
    bool found = false;    ///< a way to the flag with the candies the level asks for
    bool reachedFlag = false;
    bool partial = false;  ///< found, up to the horizon only
    int startAge = 0;
    int flagAge = 0;       ///< the frame in which he touches the flag
    std::vector<std::uint8_t> taps;    ///< taps[i]: tap in frame startAge + 1 + i
    std::vector<HeroState> states;     ///< states[i]: after frame startAge + 1 + i
    std::vector<std::uint64_t> masks;  ///< candies eaten after each frame
    int candies = 0;
    float margin = 0;      ///< the margin it was made with
    int knownAge = kKnowsAll;  ///< what it knew (see PlanRequest)
    float clearance = 0;   ///< smallest distance to anything known along the plan
    std::string diagnosis; ///< why no plan was found, when none was
    long long expanded = 0;
};

Plan makePlan(const PlanRequest& request);

/// The candies a state touches in frame `age` (the game's rule), given the
/// state before the frame (`before`) and after it (`after`).
std::uint64_t candiesTouched(const CourseRecord& record, int age, const HeroState& before, const HeroState& after,
                             std::uint64_t eatenMask);

/// Frame `age` of the hero by the game's rules, with or without a tap: his
/// motion, then the candies he touches, eaten and added to `eatenMask`.
void stepHero(const CourseRecord& record, const HeroModel& model, int age, bool tap, HeroState& hero,
              std::uint64_t& eatenMask);

/// Whether a tap is allowed in the coming frame, given the taps of the frames
/// before it (bit k: a tap k + 1 frames ago): no more than `maxPerSecond`
/// within any 60 frames (0: no limit), and none closer than `minInterval`
/// frames to the one before (at most 64; 0: any).
bool tapAllowed(std::uint64_t history, int maxPerSecond, int minInterval = 0);
/// The history after a frame with or without a tap.
inline std::uint64_t nextTapHistory(std::uint64_t history, bool tap) { return history << 1 | (tap ? 1u : 0u); }

/// The slide (1-based) at the hero's column in frame `age`.
int slideAtHero(const CourseRecord& record, int age);

}  // namespace sim
