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

#include <cstdint>
#include <vector>

#include "course.h"

namespace sim {

class Viability {
public:
    /// Works the sets out from the last recorded frame back to `fromAge`, for a
    /// hero who taps at most `maxTapsPerSecond` times a second (0: no limit)
    /// and who has eaten at least `fromScore` candies. A run only goes on and
    /// only eats more, so sets built from where and when a run first needs them
    /// answer every later question the same as sets for the whole course.
    void build(const CourseRecord& record, float margin, int fromAge, int maxTapsPerSecond = 0, int fromScore = 0);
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
    Table buildTable(const CourseRecord& record, float margin, int score, int lock) const;

    int _fromAge = 0;
    int _lastAge = 0;
    int _cap = 12;
    std::vector<Table> _tables;
};

}  // namespace sim
