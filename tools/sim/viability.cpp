#include "viability.h"

#include <future>

#include <algorithm>
#include <cassert>
#include <bit>
#include <cmath>
#include <iterator>

#include "scenes/BaseLevelScene.h"
#include "core/GameDefines.h"
#include "core/Levels.h"
#include "sprites/TomSprite.h"

namespace sim {

namespace {

constexpr float kGravityStep = Viability::kGravityStep;
constexpr float kCell = Viability::kCell;
constexpr float kY0 = Viability::kY0;
constexpr int kWords = Viability::kWords;
constexpr int kCells = Viability::kCells;
constexpr int kRows = Viability::kRows;
constexpr int kRunsPerRow = 2;
constexpr float kTopSpeed = TomSprite::MAX_RISE_SPEED;

/// One grid of a frame: a row of cells per speed, with words of zeros on
/// either side of each row, so that a shift by up to (kPad - 1) words reads
/// past the edge without a test (the cells beyond the grid lead nowhere).
constexpr int kPad = 2;
constexpr int kStride = kWords + 2 * kPad;

struct PaddedGrid {
    std::uint64_t bits[kRows][kStride];
    std::uint64_t* row(int n) { return bits[n] + kPad; }
    const std::uint64_t* row(int n) const { return bits[n] + kPad; }
};

/// out[c] = (fall[c + df] | tap[c + dt] | goal[c]) & free[c], for the cells of
/// one row; `tap` may be null. One frame moves a state by at most 49 cells
/// (a fall at 630 points a second), well inside the padding.
inline void fuseRow(std::uint64_t* out, const std::uint64_t* fall, int df, const std::uint64_t* tap, int dt,
                    const std::uint64_t* goal, const std::uint64_t* free) {
    // A shift by d cells is whole words (d >> 6, rounded down) and the rest
    // in bits; the upper word goes in through two shifts so that a remainder
    // of 0 needs no test (x << 64 is undefined, (x << 1) << 63 is not).
    const int fq = df >> 6, fb = df & 63;
    const std::uint64_t* f = fall + fq;
    if (tap) {
        const int tq = dt >> 6, tb = dt & 63;
        const std::uint64_t* t = tap + tq;
        for (int w = 0; w < kWords; ++w) {
            const std::uint64_t a = (f[w] >> fb) | ((f[w + 1] << 1) << (63 - fb));
            const std::uint64_t b = (t[w] >> tb) | ((t[w + 1] << 1) << (63 - tb));
            out[w] = (a | b | goal[w]) & free[w];
        }
    } else {
        for (int w = 0; w < kWords; ++w) {
            const std::uint64_t a = (f[w] >> fb) | ((f[w + 1] << 1) << (63 - fb));
            out[w] = (a | goal[w]) & free[w];
        }
    }
}

void setRange(std::uint64_t* r, int lo, int hi, bool on) {
    lo = std::max(lo, 0);
    hi = std::min(hi, kCells - 1);
    if (lo > hi) return;
    for (int w = lo >> 6; w <= hi >> 6; ++w) {
        const int from = std::max(lo, w * 64) - w * 64;
        const int to = std::min(hi, w * 64 + 63) - w * 64;
        const std::uint64_t mask = (to == 63 ? ~std::uint64_t(0) : ((std::uint64_t(1) << (to + 1)) - 1)) &
                                   ~((std::uint64_t(1) << from) - 1);
        if (on)
            r[w] |= mask;
        else
            r[w] &= ~mask;
    }
}

/// The first cell at or after c that is set (or clear, with `invert`); kCells when none.
int nextCell(const std::uint64_t* bits, int c, bool invert) {
    if (c >= kCells) return kCells;
    int w = c >> 6;
    std::uint64_t word = (invert ? ~bits[w] : bits[w]) & (~std::uint64_t(0) << (c & 63));
    while (word == 0) {
        if (++w >= kWords) return kCells;
        word = invert ? ~bits[w] : bits[w];
    }
    return w * 64 + std::countr_zero(word);
}

int cellOf(float y) { return static_cast<int>(std::lround((y - kY0) / kCell)); }
float speedOfRow(int n) { return kTopSpeed - static_cast<float>(n) * kGravityStep; }
int rowOf(float v) {
    return std::clamp(static_cast<int>(std::lround((kTopSpeed - v) / kGravityStep)), 0, kRows - 1);
}

/// The cells whose centres the hero (radius r) can stand on without touching anything.
void freeCells(const FrameGeometry& g, float r, int knownAge, std::uint64_t* out) {
    std::fill(out, out + kWords, ~std::uint64_t(0));
    for (const Outline& o : g.solids) {
        if (!known(o, knownAge)) continue;
        float lo, hi;
        if (touchingRange(o, BaseLevelScene::TOM_X, r, lo, hi))
            setRange(out, static_cast<int>(std::floor((lo - kY0) / kCell)),
                     static_cast<int>(std::ceil((hi - kY0) / kCell)), false);
    }
}

void goalCells(const FrameGeometry& g, float r, std::uint64_t* out) {
    std::fill(out, out + kWords, 0);
    for (const Outline& o : g.goals) {
        float lo, hi;
        if (touchingRange(o, BaseLevelScene::TOM_X, r, lo, hi))
            setRange(out, static_cast<int>(std::ceil((lo - kY0) / kCell)),
                     static_cast<int>(std::floor((hi - kY0) / kCell)), true);
    }
}

}  // namespace

float Viability::rowSpeed(int n) { return speedOfRow(n); }

int tapLockFrames(int maxTapsPerSecond, int minTapInterval) {
    const int byRate = maxTapsPerSecond > 0 ? (60 + maxTapsPerSecond - 1) / maxTapsPerSecond - 1 : 0;
    return std::max(byRate, minTapInterval - 1);
}

namespace {

/// Sizes at every third candy count up to the cap, and the cap itself; those
/// below the first that `fromScore` candies can use are never asked for.
std::vector<int> tableScores(int cap, int fromScore) {
    std::vector<int> scores;
    for (int k = 2; k < cap; k += 3)
        if (k >= std::min(fromScore, cap)) scores.push_back(k);
    scores.push_back(cap);
    return scores;
}

/// out = the cells set in more than half of the rows in[0..k) (k <= 7), by
/// counting in three bit planes.
void majority(const std::uint64_t* const* in, int k, std::uint64_t* out) {
    const int need = k / 2 + 1;
    for (int w = 0; w < kWords; ++w) {
        std::uint64_t b0 = 0, b1 = 0, b2 = 0;
        for (int i = 0; i < k; ++i) {
            const std::uint64_t x = in[i][w];
            const std::uint64_t c0 = b0 & x;
            b0 ^= x;
            const std::uint64_t c1 = b1 & c0;
            b1 ^= c0;
            b2 |= c1;
        }
        // The count is (b2 b1 b0): every count from `need` up.
        std::uint64_t v = 0;
        for (int count = need; count <= 7; ++count)
            v |= ((count & 4) ? b2 : ~b2) & ((count & 2) ? b1 : ~b1) & ((count & 1) ? b0 : ~b0);
        out[w] = v;
    }
}

/// The two longest runs of set cells of a row, as a table keeps them.
template <class Run>
void keepLongestRuns(const std::uint64_t* bits, Run* out) {
    Run best[2];
    int length[2] = {};
    for (int c = nextCell(bits, 0, false); c < kCells;) {
        const int end = nextCell(bits, c, true);
        const int len = end - c;
        const int slot = length[1] < length[0] ? 1 : 0;
        if (len > length[slot]) {
            best[slot] = Run{static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(end - 1)};
            length[slot] = len;
        }
        c = nextCell(bits, end, false);
    }
    out[0] = best[0];
    out[1] = best[1];
}

}  // namespace

void Viability::start(const CourseRecord& record, int fromAge, int lastAge) {
    _tables.clear();
    _beyond = nullptr;
    _fromAge = std::max(0, fromAge);
    _lastAge = std::min(lastAge, record.lastAge);
    _cap = candyCap(record.level);
}

void Viability::build(const CourseRecord& record, float margin, int fromAge, int lockFrames, int fromScore,
                      int knownAge) {
    build(std::vector<const CourseRecord*>{&record}, margin, fromAge, lockFrames, fromScore, knownAge);
}

void Viability::build(const std::vector<const CourseRecord*>& courses, float margin, int fromAge, int lockFrames,
                      int fromScore, int knownAge) {
    _tables.clear();
    if (courses.empty()) return;
    start(*courses.front(), fromAge, courses.front()->lastAge);
    if (_lastAge <= _fromAge) return;
    // The tables are independent of one another: each is built on a thread of
    // its own, and they are kept in the order of their scores.
    std::vector<std::future<Table>> work;
    for (int score : tableScores(_cap, fromScore))
        work.push_back(std::async(std::launch::async, [&, score] {
            return buildTable(courses, margin, score, lockFrames, knownAge, nullptr);
        }));
    for (auto& w : work) _tables.push_back(w.get());
}

void Viability::buildWindow(const CourseRecord& record, float margin, int fromAge, int windowEnd, int lockFrames,
                            int fromScore, int toScore, int knownAge, const Viability& beyond) {
    start(record, fromAge, windowEnd);
    _beyond = &beyond;
    if (_lastAge <= _fromAge) return;
    // A window is a few seconds of one or two tables: built here, at once.
    const std::vector<const CourseRecord*> courses{&record};
    for (int score : tableScores(_cap, fromScore)) {
        const Table* after = beyond.tableFor(score);
        _tables.push_back(buildTable(courses, margin, score, lockFrames, knownAge, after));
        if (score >= std::min(toScore, _cap)) break;
    }
}

const Viability* SharedGuides::find(float margin) const {
    for (const auto& [m, v] : byMargin)
        if (m == margin) return &v;
    return nullptr;
}

bool SharedGuides::fit(const CourseRecord& record, int lock, bool byHeartOnly) const {
    if (byMargin.empty() || lock != lockFrames || fixedPrint != guideFingerprint(record, true)) return false;
    const std::uint64_t whole = guideFingerprint(record, false);
    if (!byHeartOnly) return wholePrint == whole;
    // Guides of one whole course know nothing beyond the fixed course only
    // when nothing moves at random on it.
    return byHeart || (wholePrint == whole && whole == fixedPrint);
}

std::uint64_t guideFingerprint(const CourseRecord& record, bool fixedCourse) {
    // FNV-1a over the bits.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            h ^= (word >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    mix(static_cast<std::uint32_t>(record.level));
    mix(static_cast<std::uint32_t>(record.runningAge));
    mix(static_cast<std::uint32_t>(record.lastAge));
    for (const FrameGeometry& g : record.frames) {
        mix(0xf00du);
        for (const auto* list : {&g.solids, &g.goals})
            for (const Outline& o : *list) {
                if (fixedCourse && o.shownAge >= 0) continue;
                mix(static_cast<std::uint32_t>(o.points.size()));
                for (const engine::Vec2 p : o.points) {
                    mix(std::bit_cast<std::uint32_t>(p.x));
                    mix(std::bit_cast<std::uint32_t>(p.y));
                }
            }
    }
    return h;
}

void buildSharedGuides(const std::vector<const CourseRecord*>& courses, const std::vector<float>& margins,
                       int lockFrames, int knownAge, SharedGuides& out) {
    out = SharedGuides();
    if (courses.empty()) return;
    const CourseRecord& first = *courses.front();
    out.fixedPrint = guideFingerprint(first, true);
    out.wholePrint = courses.size() == 1 && knownAge == kKnowsAll ? guideFingerprint(first, false) : 0;
    out.byHeart = knownAge != kKnowsAll || courses.size() > 1;
    out.lockFrames = lockFrames;
    for (float m : margins) {
        if (out.find(m)) continue;
        out.byMargin.emplace_back(m, Viability());
        out.byMargin.back().second.start(first, first.runningAge, first.lastAge);
    }
    // Every table of every margin at once.
    std::vector<std::pair<Viability*, std::future<Viability::Table>>> work;
    for (auto& [m, v] : out.byMargin) {
        if (v._lastAge <= v._fromAge) continue;
        for (int score : tableScores(v._cap, 0)) {
            const float margin = m;
            const Viability* guide = &v;
            work.emplace_back(&v, std::async(std::launch::async, [&courses, guide, margin, score, lockFrames, knownAge] {
                                  return guide->buildTable(courses, margin, score, lockFrames, knownAge, nullptr);
                              }));
        }
    }
    for (auto& [v, w] : work) v->_tables.push_back(w.get());
}

bool buildByHeartGuides(int level, bool flatFloors, const std::vector<float>& margins, int lockFrames,
                        SharedGuides& out, std::string& error) {
    std::vector<CourseRecord> practice;
    practice.reserve(std::size(kPracticeSeeds));
    for (std::uint32_t seed : kPracticeSeeds) {
        practice.emplace_back();
        if (!recordCourse(level, seed, engine::Size(384, 682), scripted::kStartPressAge, practice.back(), error,
                          flatFloors))
            return false;
        // A level where nothing moves at random has one course.
        if (guideFingerprint(practice.back(), false) == guideFingerprint(practice.back(), true)) break;
    }
    std::vector<const CourseRecord*> courses;
    for (const CourseRecord& c : practice) {
        if (c.lastAge != practice.front().lastAge ||
            guideFingerprint(c, true) != guideFingerprint(practice.front(), true)) {
            error = "the practice courses of level " + std::to_string(level) +
                    " differ in more than their random pieces";
            return false;
        }
        courses.push_back(&c);
    }
    buildSharedGuides(courses, margins, lockFrames, kKnowsAll, out);
    return true;
}

Viability::Table Viability::buildTable(const std::vector<const CourseRecord*>& courses, float margin, int score,
                                       int lock, int knownAge, const Table* beyond) const {
    const auto frames = static_cast<std::size_t>(_lastAge - _fromAge + 1);
    const int k = static_cast<int>(courses.size());
    assert(k >= 1 && k <= 7 && (!beyond || k == 1));
    Table table;
    // A window's table stands for the same size as the one it leads into.
    table.score = beyond ? beyond->score : score;
    table.runs.assign(frames * kRows * kRunsPerRow, Run());
    const float scale = static_cast<float>(table.score) * TomSprite::SCALE_PER_CANDY + TomSprite::SCALE_START;
    const float r = 40.0f * scale;
    const float mass = GameMaterial::DENSITY * engine::kPi * r * r;
    const float jump =
        (static_cast<float>(table.score) * TomSprite::JUMP_IMPULSE_PER_CANDY + TomSprite::JUMP_IMPULSE) / mass;
    // Where a tap from each row leads: the row and the shift in cells.
    int tapRow[kRows], tapShift[kRows], fallRow[kRows], fallShift[kRows];
    for (int n = 0; n < kRows; ++n) {
        const float after = std::min(speedOfRow(n) + jump, kTopSpeed) - kGravityStep;
        tapRow[n] = rowOf(after);
        tapShift[n] = static_cast<int>(std::lround(after / kGravityStep));
        fallRow[n] = std::min(n + 1, kRows - 1);
        fallShift[n] = static_cast<int>(std::lround(speedOfRow(n + 1) / kGravityStep));
        assert(std::abs(tapShift[n]) < 64 * (kPad - 1) && std::abs(fallShift[n]) < 64 * (kPad - 1));
    }
    // Under a limit on taps a second, a tap is taken to be followed by
    // `lock` frames without one (a tap every lock + 1 frames at most, a
    // little stricter than the limit, which allows short bursts): layer j of
    // a frame holds the states that come through with taps barred for j more
    // frames; layer 0 is the set itself.
    const int layers = lock + 1;
    // Layer 0 is read in every row, but the top layer only in the rows that a
    // tap leads to, and each layer below it only in the rows that those fall
    // into (about 40 of the 64: a tap never leaves him falling fast); the
    // other rows of those layers are never worked out.
    std::vector<std::vector<int>> needed(static_cast<std::size_t>(layers));
    for (int n = 0; n < kRows; ++n) needed[0].push_back(n);
    if (layers > 1) {
        std::vector<bool> in(kRows, false);
        for (int n = 0; n < kRows; ++n) in[static_cast<std::size_t>(tapRow[n])] = true;
        for (int j = layers - 1; j >= 1; --j) {
            std::vector<bool> below(kRows, false);
            for (int n = 0; n < kRows; ++n) {
                if (!in[static_cast<std::size_t>(n)]) continue;
                needed[static_cast<std::size_t>(j)].push_back(n);
                below[static_cast<std::size_t>(fallRow[n])] = true;
            }
            in.swap(below);
        }
    }
    // Each course has its sets of its own; the table keeps what most of them allow.
    const std::size_t perCourse = static_cast<std::size_t>(2 * layers);
    auto grids = std::make_unique<PaddedGrid[]>(perCourse * static_cast<std::size_t>(k));  // zeroed: nothing leads anywhere past the last frame
    std::vector<PaddedGrid*> next(static_cast<std::size_t>(k)), cur(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) {
        next[static_cast<std::size_t>(i)] = &grids[perCourse * static_cast<std::size_t>(i)];
        cur[static_cast<std::size_t>(i)] = &grids[perCourse * static_cast<std::size_t>(i) + static_cast<std::size_t>(layers)];
    }
    std::uint64_t free[kWords], goal[kWords], voted[kWords];
    const std::uint64_t* rows[7];
    // One frame of every course: the sets after it lead into `next`.
    auto step = [&](int age) {
        for (int i = 0; i < k; ++i) {
            const FrameGeometry& g = *courses[static_cast<std::size_t>(i)]->at(age);
            PaddedGrid* nextI = next[static_cast<std::size_t>(i)];
            PaddedGrid* curI = cur[static_cast<std::size_t>(i)];
            freeCells(g, r + margin, knownAge, free);
            goalCells(g, r - 1.0f, goal);
            for (int j = 0; j < layers; ++j) {
                // Layer j falls into layer j - 1 (layer 0 stays free to tap).
                const PaddedGrid& fallInto = nextI[j == 0 ? 0 : j - 1];
                const PaddedGrid& tapInto = nextI[layers - 1];
                for (int n : needed[static_cast<std::size_t>(j)]) {
                    std::uint64_t* out = curI[j].row(n);
                    const std::uint64_t* fall = fallInto.row(fallRow[n]);
                    if (j == 0)
                        fuseRow(out, fall, fallShift[n], tapInto.row(tapRow[n]), tapShift[n], goal, free);
                    else
                        fuseRow(out, fall, fallShift[n], nullptr, 0, goal, free);
                }
            }
        }
    };
    auto swapAll = [&] {
        for (int i = 0; i < k; ++i) std::swap(cur[static_cast<std::size_t>(i)], next[static_cast<std::size_t>(i)]);
    };
    if (beyond && _beyond) {
        // The frames just after the window, from the guide it leads into: its
        // sets as it keeps them (the longest runs) and the layers under a tap
        // lock worked out over them, as far back as the lock reaches.
        const CourseRecord& record = *courses.front();
        const int after = std::min(_lastAge + layers, _beyond->_lastAge);
        for (int age = after; age > _lastAge; --age) {
            if (!record.at(age) || age < _beyond->_fromAge) continue;
            step(age);
            const Run* kept = &beyond->runs[static_cast<std::size_t>(age - _beyond->_fromAge) * kRows * kRunsPerRow];
            for (int n = 0; n < kRows; ++n) {
                std::uint64_t* row = cur[0][0].row(n);
                std::fill(row, row + kWords, 0);
                for (int s = 0; s < kRunsPerRow; ++s)
                    if (kept[n * kRunsPerRow + s].hi >= kept[n * kRunsPerRow + s].lo)
                        setRange(row, kept[n * kRunsPerRow + s].lo, kept[n * kRunsPerRow + s].hi, true);
            }
            swapAll();
        }
    }
    for (int age = _lastAge; age >= _fromAge; --age) {
        bool all = true;
        for (const CourseRecord* c : courses) all = all && c->at(age);
        if (!all) continue;
        step(age);
        // Keep the longest runs of each row.
        Run* out = &table.runs[(static_cast<std::size_t>(age - _fromAge) * kRows) * kRunsPerRow];
        for (int n = 0; n < kRows; ++n) {
            const std::uint64_t* bits = cur[0][0].row(n);
            if (k > 1) {
                for (int i = 0; i < k; ++i) rows[i] = cur[static_cast<std::size_t>(i)][0].row(n);
                majority(rows, k, voted);
                bits = voted;
            }
            keepLongestRuns(bits, &out[n * kRunsPerRow]);
        }
        swapAll();
    }
    return table;
}

const Viability::Table* Viability::tableFor(int score) const {
    const int counted = std::min(score, _cap);
    for (const Table& t : _tables)
        if (t.score >= counted) return &t;
    // A window holds only the sizes that its plan can reach.
    if (_beyond) return nullptr;
    return _tables.empty() ? nullptr : &_tables.back();
}

float Viability::room(int age, int score, float yPoints, float vPoints) const {
    const Table* t = age <= _lastAge ? tableFor(score) : nullptr;
    if (_beyond && (!t || age < _fromAge)) return _beyond->room(age, score, yPoints, vPoints);
    if (age < _fromAge || age > _lastAge || !t) return -1.0f;
    const int n = rowOf(vPoints);
    const int c = cellOf(yPoints);
    const Run* runs = &t->runs[(static_cast<std::size_t>(age - _fromAge) * kRows + static_cast<std::size_t>(n)) * kRunsPerRow];
    for (int s = 0; s < kRunsPerRow; ++s) {
        if (runs[s].hi >= runs[s].lo && c >= runs[s].lo && c <= runs[s].hi)
            return static_cast<float>(std::min(c - runs[s].lo, runs[s].hi - c)) * kCell;
    }
    return -1.0f;
}

}  // namespace sim
