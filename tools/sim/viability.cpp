#include "viability.h"

#include <future>

#include <algorithm>
#include <cassert>
#include <bit>
#include <cmath>

#include "scenes/BaseLevelScene.h"
#include "sprites/GameDefines.h"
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
void freeCells(const FrameGeometry& g, float r, std::uint64_t* out) {
    std::fill(out, out + kWords, ~std::uint64_t(0));
    for (const Outline& o : g.solids) {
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

void Viability::build(const CourseRecord& record, float margin, int fromAge, int maxTapsPerSecond, int fromScore) {
    _tables.clear();
    _fromAge = std::max(0, fromAge);
    _lastAge = record.lastAge;
    _cap = record.level == 2 ? 18 : 12;
    if (_lastAge <= _fromAge) return;
    // Sizes at every third candy count up to the cap, and the cap itself;
    // those below the first that `fromScore` candies can use are never asked for.
    std::vector<int> scores;
    for (int k = 2; k < _cap; k += 3)
        if (k >= std::min(fromScore, _cap)) scores.push_back(k);
    scores.push_back(_cap);

    // The tables are independent of one another: each is built on a thread of
    // its own, and they are kept in the order of their scores.
    const int lock = maxTapsPerSecond > 0 ? (60 + maxTapsPerSecond - 1) / maxTapsPerSecond - 1 : 0;
    std::vector<std::future<Table>> work;
    for (int score : scores)
        work.push_back(
            std::async(std::launch::async, [&, score] { return buildTable(record, margin, score, lock); }));
    for (auto& w : work) _tables.push_back(w.get());
}

Viability::Table Viability::buildTable(const CourseRecord& record, float margin, int score, int lock) const {
    const auto frames = static_cast<std::size_t>(_lastAge - _fromAge + 1);
    Table table;
    table.score = score;
    table.runs.assign(frames * kRows * kRunsPerRow, Run());
    const float scale = static_cast<float>(score) * TomSprite::SCALE_PER_CANDY + TomSprite::SCALE_START;
    const float r = 40.0f * scale;
    const float mass = GameMaterial::DENSITY * engine::kPi * r * r;
    const float jump = (static_cast<float>(score) * TomSprite::JUMP_IMPULSE_PER_CANDY + TomSprite::JUMP_IMPULSE) / mass;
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
    auto grids = std::make_unique<PaddedGrid[]>(static_cast<std::size_t>(2 * layers));  // zeroed: nothing leads anywhere past the last frame
    PaddedGrid* next = &grids[0];
    PaddedGrid* cur = &grids[static_cast<std::size_t>(layers)];
    std::uint64_t free[kWords], goal[kWords];
    for (int age = _lastAge; age >= _fromAge; --age) {
        const FrameGeometry* g = record.at(age);
        if (!g) continue;
        freeCells(*g, r + margin, free);
        goalCells(*g, r - 1.0f, goal);
        for (int j = 0; j < layers; ++j) {
            // Layer j falls into layer j - 1 (layer 0 stays free to tap).
            const PaddedGrid& fallInto = next[j == 0 ? 0 : j - 1];
            const PaddedGrid& tapInto = next[layers - 1];
            for (int n : needed[static_cast<std::size_t>(j)]) {
                std::uint64_t* out = cur[j].row(n);
                const std::uint64_t* fall = fallInto.row(fallRow[n]);
                if (j == 0)
                    fuseRow(out, fall, fallShift[n], tapInto.row(tapRow[n]), tapShift[n], goal, free);
                else
                    fuseRow(out, fall, fallShift[n], nullptr, 0, goal, free);
            }
        }
        // Keep the longest runs of each row.
        Run* out = &table.runs[(static_cast<std::size_t>(age - _fromAge) * kRows) * kRunsPerRow];
        for (int n = 0; n < kRows; ++n) {
            Run best[kRunsPerRow];
            int length[kRunsPerRow] = {};
            const std::uint64_t* bits = cur[0].row(n);
            for (int c = nextCell(bits, 0, false); c < kCells;) {
                const int end = nextCell(bits, c, true);
                const int len = end - c;
                int slot = 0;
                for (int s = 1; s < kRunsPerRow; ++s)
                    if (length[s] < length[slot]) slot = s;
                if (len > length[slot]) {
                    best[slot] = Run{static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(end - 1)};
                    length[slot] = len;
                }
                c = nextCell(bits, end, false);
            }
            for (int s = 0; s < kRunsPerRow; ++s) out[n * kRunsPerRow + s] = best[s];
        }
        std::swap(cur, next);
    }
    return table;
}

const Viability::Table* Viability::tableFor(int score) const {
    const int counted = std::min(score, _cap);
    for (const Table& t : _tables)
        if (t.score >= counted) return &t;
    return _tables.empty() ? nullptr : &_tables.back();
}

float Viability::room(int age, int score, float yPoints, float vPoints) const {
    if (age < _fromAge || age > _lastAge) return -1.0f;
    const Table* t = tableFor(score);
    if (!t) return -1.0f;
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
