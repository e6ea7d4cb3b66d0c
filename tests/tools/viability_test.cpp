// The guide of the autopilot's search (where the hero can still come through
// from), checked cell by cell on the real courses against the plain way of
// working it out: word by word, every row of every layer, the whole course
// at once, a vote cell by cell. The guide is most of a trial's time and is
// built the fast way; a fault there would change plans silently, not crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "course.h"
#include "scenes/BaseLevelScene.h"
#include "session.h"
#include "core/GameDefines.h"
#include "sprites/TomSprite.h"
#include "viability.h"

namespace {

using sim::Viability;

constexpr int kWords = Viability::kWords;
constexpr int kRows = Viability::kRows;
constexpr int kCells = Viability::kCells;

struct CellRun {
    int lo = 1, hi = 0;
};

/// The sets of one candy count, worked out plainly: per frame and row, the
/// two longest runs of cells, as the guide keeps them.
struct PlainTable {
    int fromAge = 0;
    std::vector<CellRun> runs;  // [frame][row][2]

    float room(int age, float y, float v) const {
        const int n = std::clamp(static_cast<int>(std::lround((Viability::rowSpeed(0) - v) / Viability::kGravityStep)),
                                 0, kRows - 1);
        const int c = static_cast<int>(std::lround((y - Viability::kY0) / Viability::kCell));
        const CellRun* r = &runs[(static_cast<std::size_t>(age - fromAge) * kRows + static_cast<std::size_t>(n)) * 2];
        for (int s = 0; s < 2; ++s)
            if (r[s].hi >= r[s].lo && c >= r[s].lo && c <= r[s].hi)
                return static_cast<float>(std::min(c - r[s].lo, r[s].hi - c)) * Viability::kCell;
        return -1.0f;
    }
};

using Row = std::vector<std::uint64_t>;

/// out[c] = in[c + d], zero beyond the grid (rows of kWords words).
void shiftedInto(const std::uint64_t* in, int d, std::uint64_t* out) {
    const int words = d >= 0 ? d / 64 : -((-d + 63) / 64);
    const int bits = d - words * 64;  // 0..63
    for (int w = 0; w < kWords; ++w) {
        const int a = w + words;
        const std::uint64_t lo = a >= 0 && a < kWords ? in[a] : 0;
        const std::uint64_t hi = a + 1 >= 0 && a + 1 < kWords ? in[a + 1] : 0;
        out[w] = bits == 0 ? lo : (lo >> bits) | (hi << (64 - bits));
    }
}

void setRange(Row& r, int lo, int hi, bool on) {
    for (int c = std::max(lo, 0); c <= std::min(hi, kCells - 1); ++c) {
        const std::uint64_t bit = std::uint64_t(1) << (c & 63);
        if (on)
            r[static_cast<std::size_t>(c >> 6)] |= bit;
        else
            r[static_cast<std::size_t>(c >> 6)] &= ~bit;
    }
}

bool cell(const Row& r, int c) { return (r[static_cast<std::size_t>(c >> 6)] >> (c & 63)) & 1u; }

/// The sets of every frame from the course's end back to `fromAge` (index 0: `fromAge`).
std::vector<std::vector<Row>> plainSets(const sim::CourseRecord& record, float margin, int score, int fromAge, int lock) {
    const float g = Viability::kGravityStep, top = Viability::rowSpeed(0);
    const float scale = static_cast<float>(score) * TomSprite::SCALE_PER_CANDY + TomSprite::SCALE_START;
    const float r = 40.0f * scale;
    const float mass = GameMaterial::DENSITY * engine::kPi * r * r;
    const float jump = (static_cast<float>(score) * TomSprite::JUMP_IMPULSE_PER_CANDY + TomSprite::JUMP_IMPULSE) / mass;
    auto rowOf = [&](float v) { return std::clamp(static_cast<int>(std::lround((top - v) / g)), 0, kRows - 1); };
    const int layers = lock + 1;
    // Every layer's rows, one after another: [layer][row][word].
    const std::size_t layerWords = static_cast<std::size_t>(kRows) * kWords;
    std::vector<std::uint64_t> next(static_cast<std::size_t>(layers) * layerWords, 0), cur = next;
    auto at = [&](std::vector<std::uint64_t>& grid, int layer, int row) {
        return grid.data() + static_cast<std::size_t>(layer) * layerWords + static_cast<std::size_t>(row) * kWords;
    };
    std::vector<std::vector<Row>> sets(static_cast<std::size_t>(record.lastAge - fromAge + 1));
    Row free(kWords), goal(kWords);
    std::uint64_t a[kWords], b[kWords];
    for (int age = record.lastAge; age >= fromAge; --age) {
        const sim::FrameGeometry* geometry = record.at(age);
        std::fill(free.begin(), free.end(), ~std::uint64_t(0));
        std::fill(goal.begin(), goal.end(), 0);
        for (const sim::Outline& o : geometry->solids) {
            float lo, hi;
            if (sim::touchingRange(o, BaseLevelScene::TOM_X, r + margin, lo, hi))
                setRange(free, static_cast<int>(std::floor((lo - Viability::kY0) / Viability::kCell)),
                         static_cast<int>(std::ceil((hi - Viability::kY0) / Viability::kCell)), false);
        }
        for (const sim::Outline& o : geometry->goals) {
            float lo, hi;
            if (sim::touchingRange(o, BaseLevelScene::TOM_X, r - 1.0f, lo, hi))
                setRange(goal, static_cast<int>(std::ceil((lo - Viability::kY0) / Viability::kCell)),
                         static_cast<int>(std::floor((hi - Viability::kY0) / Viability::kCell)), true);
        }
        for (int j = 0; j < layers; ++j) {
            for (int n = 0; n < kRows; ++n) {
                shiftedInto(at(next, j == 0 ? 0 : j - 1, std::min(n + 1, kRows - 1)),
                            static_cast<int>(std::lround(Viability::rowSpeed(n + 1) / g)), a);
                if (j == 0) {
                    const float after = std::min(Viability::rowSpeed(n) + jump, top) - g;
                    shiftedInto(at(next, layers - 1, rowOf(after)), static_cast<int>(std::lround(after / g)), b);
                } else {
                    std::fill(b, b + kWords, 0);
                }
                std::uint64_t* out = at(cur, j, n);
                for (int w = 0; w < kWords; ++w)
                    out[w] = (a[w] | b[w] | goal[static_cast<std::size_t>(w)]) & free[static_cast<std::size_t>(w)];
            }
        }
        std::vector<Row>& set = sets[static_cast<std::size_t>(age - fromAge)];
        for (int n = 0; n < kRows; ++n) set.emplace_back(at(cur, 0, n), at(cur, 0, n) + kWords);
        std::swap(cur, next);
    }
    return sets;
}

/// The table of one size over `courses`: each cell in the sets of more than
/// half of them, and the two longest runs of each row of those.
PlainTable plainTable(const std::vector<const sim::CourseRecord*>& courses, float margin, int score, int fromAge,
                      int lock) {
    std::vector<std::vector<std::vector<Row>>> each;
    for (const sim::CourseRecord* c : courses) each.push_back(plainSets(*c, margin, score, fromAge, lock));
    PlainTable t;
    t.fromAge = fromAge;
    t.runs.assign(each[0].size() * kRows * 2, CellRun());
    for (std::size_t f = 0; f < each[0].size(); ++f)
        for (int n = 0; n < kRows; ++n) {
            Row bits(kWords, 0);
            for (int c = 0; c < kCells; ++c) {
                int votes = 0;
                for (const auto& sets : each) votes += cell(sets[f][static_cast<std::size_t>(n)], c);
                if (votes * 2 > static_cast<int>(each.size())) setRange(bits, c, c, true);
            }
            CellRun best[2];
            int length[2] = {};
            for (int c = 0; c < kCells;) {
                if (!cell(bits, c)) {
                    ++c;
                    continue;
                }
                int end = c;
                while (end < kCells && cell(bits, end)) ++end;
                const int slot = length[1] < length[0] ? 1 : 0;
                if (end - c > length[slot]) best[slot] = CellRun{c, end - 1}, length[slot] = end - c;
                c = end;
            }
            CellRun* out = &t.runs[(f * kRows + static_cast<std::size_t>(n)) * 2];
            out[0] = best[0];
            out[1] = best[1];
        }
    return t;
}

class GuideTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(sim::initEnvironment(env(), error)) << error;
        // Level 1 on seed 7, level 2 on seeds 7, 8 and 9.
        for (int i = 0; i < 4; ++i) {
            records()[i] = std::make_unique<sim::CourseRecord>();
            ASSERT_TRUE(sim::recordCourse(i == 0 ? 1 : 2, static_cast<std::uint32_t>(i == 0 ? 7 : 6 + i),
                                          engine::Size(384, 682), 20, *records()[i], error))
                << error;
        }
    }
    static void TearDownTestSuite() {
        for (auto& r : records()) r.reset();
        sim::shutdownEnvironment(env());
    }
    static sim::Environment& env() {
        static sim::Environment e;
        return e;
    }
    static std::unique_ptr<sim::CourseRecord> (&records())[4] {
        static std::unique_ptr<sim::CourseRecord> r[4];
        return r;
    }
};

TEST_F(GuideTest, TheSetsAreThePlainOnesCellByCell) {
    // A stretch near each flag keeps the plain work short; the flag itself
    // and the slides before it are in it. No limit, a least interval of 8
    // frames (a tap, then 7 frames without), and a tap every 20 frames; and
    // a vote over three courses of level 2 whose pieces move each their own way.
    struct Case {
        int level;
        float margin;
        int lock;
        int courses;
        int frames;
    };
    for (const Case c : {Case{1, 3.0f, 0, 1, 240}, Case{1, 6.0f, 7, 1, 240}, Case{2, 0.5f, 7, 1, 240},
                         Case{2, 2.0f, 19, 1, 240}, Case{2, 3.0f, 7, 3, 240}}) {
        std::vector<const sim::CourseRecord*> courses;
        for (int i = 0; i < c.courses; ++i) courses.push_back(records()[c.level - 1 + i].get());
        const sim::CourseRecord& record = *courses.front();
        const int from = record.lastAge - c.frames;
        SCOPED_TRACE("level " + std::to_string(c.level) + ", margin " + std::to_string(c.margin) + ", lock " +
                     std::to_string(c.lock) + ", " + std::to_string(c.courses) + " courses");
        Viability fast;
        fast.build(courses, c.margin, from, c.lock);
        const int cap = c.level == 2 ? 18 : 12;
        for (int score : {2, cap}) {
            const PlainTable plain = plainTable(courses, c.margin, score, from, c.lock);
            int differ = 0, viable = 0;
            for (int age = from; age <= record.lastAge; ++age)
                for (int n = 0; n < kRows; ++n) {
                    // Every edge of a kept run and the cells around it, and every 16th cell.
                    std::vector<int> cells;
                    for (int cellIndex = 0; cellIndex < kCells; cellIndex += 16) cells.push_back(cellIndex);
                    const CellRun* runs = &plain.runs[(static_cast<std::size_t>(age - from) * kRows + static_cast<std::size_t>(n)) * 2];
                    for (int s = 0; s < 2; ++s) {
                        if (runs[s].hi < runs[s].lo) continue;
                        ++viable;
                        for (int d : {-1, 0, 1}) {
                            cells.push_back(runs[s].lo + d);
                            cells.push_back(runs[s].hi + d);
                        }
                        cells.push_back((runs[s].lo + runs[s].hi) / 2);
                    }
                    for (int cellIndex : cells) {
                        if (cellIndex < 0 || cellIndex >= kCells) continue;
                        const float y = Viability::kY0 + static_cast<float>(cellIndex) * Viability::kCell;
                        const float v = Viability::rowSpeed(n);
                        const float want = plain.room(age, y, v);
                        if (fast.room(age, score, y, v) != want && ++differ <= 5)
                            ADD_FAILURE() << "score " << score << ", frame " << age << ", row " << n << ", cell "
                                          << cellIndex << ": " << fast.room(age, score, y, v) << " against " << want;
                    }
                }
            EXPECT_EQ(differ, 0) << "score " << score;
            EXPECT_GT(viable, 0) << "score " << score << ": nothing comes through, so nothing was compared";
        }
    }
}

TEST_F(GuideTest, SetsBuiltWhereARunFirstNeedsThemAnswerAsTheWholeCourses) {
    // A margin first needed late in a run is built from that frame and that
    // many candies on; every later question gets the answer of a guide built
    // from earlier on (for the whole course, or any part that holds the rest).
    const sim::CourseRecord& record = *records()[1];
    Viability whole, late;
    whole.build(record, 2.0f, record.lastAge - 1800, 7);
    const int from = record.lastAge - 900;
    late.build(record, 2.0f, from, 7, 9);
    int compared = 0;
    for (int age = from; age <= record.lastAge; age += 7)
        for (int score : {9, 11, 14, 18, 25})
            for (int n = 0; n < kRows; n += 3)
                for (int c = 0; c < kCells; c += 5) {
                    const float y = Viability::kY0 + static_cast<float>(c) * Viability::kCell;
                    ASSERT_EQ(late.room(age, score, y, Viability::rowSpeed(n)), whole.room(age, score, y, Viability::rowSpeed(n)))
                        << "frame " << age << ", " << score << " candies, row " << n << ", cell " << c;
                    ++compared;
                }
    EXPECT_GT(compared, 0);
}

}  // namespace
