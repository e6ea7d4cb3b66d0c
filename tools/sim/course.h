#pragma once
// The course as it moves past the hero, frame by frame. It does not depend
// on the player: the slides scroll with time and wake at fixed times, and
// the random draws happen when candies are made and slides wake. So one dry
// run of the real level, with the hero's body switched off so that nothing
// ends the run, records every solid outline and candy near the hero's column
// for every frame, and the planner works from that record.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"
#include "hero.h"
#include "session.h"

namespace sim {

/// A convex outline in world points.
struct Outline {
    std::vector<engine::Vec2> points;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    int slide = 0;    ///< slide number in its level
    int piece = 0;    ///< piece number in its slide for an obstacle, else 0
    char kind = '?';  ///< 'g' ground, 'c' cloud, 'o' obstacle, 'f' flag
    /// A piece whose motion is drawn at random when its slide wakes (a moving
    /// or a twinkling obstacle) can be known only from the first frame in
    /// which it is on the screen: that frame. Everything else is the same on
    /// every seed and known from the start: -1.
    int shownAge = -1;
    void computeBounds();
};

/// Knows everything, the random pieces' motion included, from the start.
constexpr int kKnowsAll = 0x7fffffff;
/// A plan's horizon that is what the screen shows (see CourseRecord::screenFrames).
constexpr int kScreenHorizon = -1;
/// Whether a player who has seen the screen up to frame `knownAge` knows the outline.
inline bool known(const Outline& o, int knownAge) { return o.shownAge <= knownAge; }

struct CandyCircle {
    engine::Vec2 centre;
    float radius = 0;
    int index = 0;  ///< into CourseRecord::candies
};

/// What stands near the hero's column at the end of one frame.
struct FrameGeometry {
    std::vector<Outline> solids;
    std::vector<Outline> goals;
    std::vector<CandyCircle> candies;
    /// Course x of the world's x = 0 (how far the course has scrolled).
    float scroll = 0;
    int state = 0;
};

struct CourseRecord {
    int level = 0;
    std::uint32_t seed = 0;
    int pressAge = 0;    ///< level age of the frame in which the start button was pressed
    int runningAge = 0;  ///< level age of the frame in which the run got under way
    int lastAge = 0;     ///< the last frame recorded
    float speed = 0;
    /// Frames that the course takes to scroll from the screen's right edge to
    /// the hero's column: how far ahead a player can see.
    int screenFrames = 0;
    int expectedCandy = 0;
    HeroFrame heroFrame;                ///< how the hero's node stands in the scene
    std::vector<CandyId> candies;       ///< every candy of the course
    std::vector<FrameGeometry> frames;  ///< by level age
    const FrameGeometry* at(int age) const {
        return age >= 0 && age < static_cast<int>(frames.size()) ? &frames[static_cast<std::size_t>(age)] : nullptr;
    }
};

/// Half the width of the strip around the hero's column that is recorded.
constexpr float kRecordHalfWidth = 80.0f;

/// The dry run: launches `level` with `seed` (the frame size picks the
/// picture set, as in the run it stands for), presses the start button in
/// the frame of level age `pressAge`, and records until the flag has passed.
/// `flatFloors`: the course with the designed floors laid flat (see Session::setFlatFloors).
bool recordCourse(int level, std::uint32_t seed, engine::Size frameSize, int pressAge, CourseRecord& record,
                  std::string& error, bool flatFloors = false);

/// What stands near the hero's column now, in the running session.
FrameGeometry captureGeometry(Session& session, const std::vector<CandyId>* candyIndex);

// --- geometry --------------------------------------------------------------------------

/// The y range of centres on the vertical line x = x0 at which a circle of
/// radius r touches the convex outline. False when none does.
bool touchingRange(const Outline& outline, float x0, float r, float& lo, float& hi);
/// Distance from a point to a convex outline (0 inside).
float distanceToOutline(const Outline& outline, engine::Vec2 p);

}  // namespace sim
