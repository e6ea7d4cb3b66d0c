#pragma once
// Where the hero can still come through from: for every frame, the set of
// heights and speeds from which some sequence of taps keeps him clear of
// everything solid up to the flag. It is worked out backwards over the
// course on a grid fitted to the motion: rows of speed one frame of gravity
// apart, cells of height one frame of gravity's drift apart, so that a frame
// without a tap moves every state of a row by a whole number of cells into
// the next row. Candies are left out and the size is taken at a few steps
// (each candy count uses the next larger one), so this is a guide for the
// search, not a proof: it tells the search which lines lead nowhere long
// before they run into something, and how much room a line has.
//
// A guide may know less than the whole course. One that a practised player
// knows by heart holds the fixed course and, where pieces move at random,
// what most of the courses he has flown allow (a vote over practice seeds);
// a plan that has seen some of those pieces on the screen is guided, up to
// where they have gone by, by a window built over what it has seen, which
// leads on into the guide learnt by heart.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "course.h"

namespace sim {

struct SharedGuides;

class Viability {
public:
    /// Works the sets out from the last recorded frame back to `fromAge`, for a
    /// hero who cannot tap again for `lockFrames` frames after a tap (see
    /// tapLockFrames) and who has eaten at least `fromScore` candies, over the
    /// random pieces shown up to `knownAge` (kKnowsAll: all of them; -1: none,
    /// the fixed course). A run only goes on and only eats more, so sets built
    /// from where and when a run first needs them answer every later question
    /// the same as sets for the whole course.
    void build(const CourseRecord& record, float margin, int fromAge, int lockFrames = 0, int fromScore = 0,
               int knownAge = kKnowsAll);
    /// The same over several courses of one level (seeds whose random pieces
    /// move each their own way, at most 7): the sets are what more than half
    /// of them allow, where a player who has flown the level often knows he
    /// usually comes through.
    void build(const std::vector<const CourseRecord*>& courses, float margin, int fromAge, int lockFrames = 0,
               int fromScore = 0, int knownAge = kKnowsAll);
    /// A window: the sets from frame `windowEnd` back to `fromAge` over
    /// `record` as known up to `knownAge`, for a hero with `fromScore` to
    /// `toScore` candies, leading on into `beyond` (built with the same
    /// margin and lock), which also answers for every frame after the window.
    void buildWindow(const CourseRecord& record, float margin, int fromAge, int windowEnd, int lockFrames,
                     int fromScore, int toScore, int knownAge, const Viability& beyond);
    /// How far (points) the state is from the edge of the set it is in, up or
    /// down; negative when no way on is known from it.
    float room(int age, int score, float yPoints, float vPoints) const;
    bool empty() const { return _tables.empty(); }

    // The grid that the sets are worked out on (public for the tests that
    // check them cell by cell): cell c stands for the height kY0 + c kCell,
    // row n for the upward speed rowSpeed(n).
    static constexpr float kGravityStep = 790.0f / 60.0f;  ///< points per second that a frame of gravity takes
    static constexpr float kCell = kGravityStep / 60.0f;   ///< points: the drift that one frame of gravity adds
    static constexpr float kY0 = 100.0f;                   ///< points: the lowest height on the grid
    static constexpr int kWords = 29;
    static constexpr int kCells = kWords * 64;             ///< up to about 507 points
    static constexpr int kRows = 64;                       ///< speeds from 198 down to about -630
    static float rowSpeed(int n);

private:
    struct Run {
        std::uint16_t lo = 1, hi = 0;
    };
    struct Table {
        int score = 0;  ///< the candy count whose size the table assumes
        std::vector<Run> runs;  ///< per frame, per row, kRunsPerRow runs
    };
    const Table* tableFor(int score) const;
    /// One table over `courses` (a vote when more than one), from _lastAge
    /// back to _fromAge; `beyond`, when given, is the table that the frames
    /// after _lastAge lead into.
    Table buildTable(const std::vector<const CourseRecord*>& courses, float margin, int score, int lock, int knownAge,
                     const Table* beyond) const;
    void start(const CourseRecord& record, int fromAge, int lastAge);

    int _fromAge = 0;
    int _lastAge = 0;
    int _cap = 12;
    std::vector<Table> _tables;
    const Viability* _beyond = nullptr;  ///< a window's guide for what comes after it
    friend void buildSharedGuides(const std::vector<const CourseRecord*>&, const std::vector<float>&, int, int,
                                  SharedGuides&);
};

/// The frames that a tap bars after it, for the guide: a least interval of
/// m frames between taps bars m - 1; a limit of R taps a second is taken as
/// a tap every ceil(60 / R) frames at most (a little stricter than the limit,
/// which allows short bursts). 0: neither.
int tapLockFrames(int maxTapsPerSecond, int minTapInterval);

/// The guides of one course, one per margin, built for the whole of it. A
/// trial builds them once and every run that they fit shares them.
struct SharedGuides {
    std::uint64_t fixedPrint = 0;  ///< guideFingerprint(course, true) of the courses they were built from
    std::uint64_t wholePrint = 0;  ///< guideFingerprint(course, false) when built from one whole course, else 0
    /// Built without any one seed's random motion: a vote over practice
    /// courses, or the fixed course alone.
    bool byHeart = false;
    int lockFrames = 0;
    std::vector<std::pair<float, Viability>> byMargin;
    /// The guide for `margin`, or null.
    const Viability* find(float margin) const;
    /// Whether they are the guides of `record` for a plan that knows its
    /// whole course, or (`byHeartOnly`) only what a player can know before
    /// the random pieces come on the screen.
    bool fit(const CourseRecord& record, int lockFrames, bool byHeartOnly) const;
};

/// What a guide is built from, boiled down: every outline that it takes in
/// (all the solids, or those of the fixed course only) and the flag, frame
/// by frame, bit for bit. Two courses with one fingerprint have one guide.
std::uint64_t guideFingerprint(const CourseRecord& record, bool fixedCourse);

/// Builds the guides for `margins` at once over `courses` (see
/// Viability::build), one thread per table.
void buildSharedGuides(const std::vector<const CourseRecord*>& courses, const std::vector<float>& margins,
                       int lockFrames, int knownAge, SharedGuides& out);

/// The seeds of the courses that a practised player has flown.
inline constexpr std::uint32_t kPracticeSeeds[] = {4000000001u, 4000000002u, 4000000003u, 4000000004u, 4000000005u};

/// The guides that a player who has flown the level often knows by heart:
/// where pieces move at random, what most of the practice courses allow (a
/// vote); elsewhere the one fixed course. Records the practice courses (dry
/// runs of the level), so no other session may be running; false with a
/// message when one cannot be recorded.
bool buildByHeartGuides(int level, bool flatFloors, const std::vector<float>& margins, int lockFrames,
                        SharedGuides& out, std::string& error);

}  // namespace sim
