#include "viability.h"

#include <future>

#include <algorithm>
#include <bit>
#include <cmath>

#include "scenes/BaseLevelScene.h"
#include "sprites/GameDefines.h"
#include "sprites/TomSprite.h"

namespace sim {

namespace {

constexpr float kGravityStep = 790.0f / 60.0f;       // pt/s lost per frame
constexpr float kCell = kGravityStep / 60.0f;        // pt: the drift that one frame of gravity adds
constexpr float kY0 = 100.0f;                        // lowest height on the grid
constexpr int kWords = 29;
constexpr int kCells = kWords * 64;                  // up to about 507 points
constexpr int kRows = 64;                            // speeds from 198 down to about -630
constexpr int kRunsPerRow = 2;
constexpr float kTopSpeed = TomSprite::MAX_RISE_SPEED;

using Row = std::uint64_t[kWords];

struct Grid {
    std::uint64_t bits[kRows][kWords];
};

void clearRow(std::uint64_t* r) { std::fill(r, r + kWords, 0); }

/// out[c] = in[c + d].
void shifted(const std::uint64_t* in, int d, std::uint64_t* out) {
    const int words = d >= 0 ? d / 64 : -((-d + 63) / 64);
    const int bits = d - words * 64;  // 0..63
    for (int w = 0; w < kWords; ++w) {
        const int a = w + words;
        const std::uint64_t lo = a >= 0 && a < kWords ? in[a] : 0;
        const std::uint64_t hi = a + 1 >= 0 && a + 1 < kWords ? in[a + 1] : 0;
        out[w] = bits == 0 ? lo : (lo >> bits) | (hi << (64 - bits));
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
    clearRow(out);
    for (const Outline& o : g.goals) {
        float lo, hi;
        if (touchingRange(o, BaseLevelScene::TOM_X, r, lo, hi))
            setRange(out, static_cast<int>(std::ceil((lo - kY0) / kCell)),
                     static_cast<int>(std::floor((hi - kY0) / kCell)), true);
    }
}

}  // namespace

void Viability::build(const CourseRecord& record, float margin, int fromAge, int maxTapsPerSecond) {
    _tables.clear();
    _fromAge = std::max(0, fromAge);
    _lastAge = record.lastAge;
    _cap = record.level == 2 ? 18 : 12;
    if (_lastAge <= _fromAge) return;
    // Sizes at every third candy count up to the cap, and the cap itself.
    std::vector<int> scores;
    for (int k = 2; k < _cap; k += 3) scores.push_back(k);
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
    auto grids = std::make_unique<Grid[]>(static_cast<std::size_t>(2 * (lock + 1)));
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
    }
    // Under a limit on taps a second, a tap is taken to be followed by
    // `lock` frames without one (a tap every lock + 1 frames at most, a
    // little stricter than the limit, which allows short bursts): layer j of
    // a frame holds the states that come through with taps barred for j more
    // frames; layer 0 is the set itself.
    const int layers = lock + 1;
    auto* next = &grids[0];
    auto* cur = &grids[static_cast<std::size_t>(layers)];
    for (int j = 0; j < layers; ++j)
        for (auto& row : next[j].bits) clearRow(row);  // past the last frame nothing leads anywhere
    std::uint64_t free[kWords], goal[kWords], a[kWords], b[kWords];
    for (int age = _lastAge; age >= _fromAge; --age) {
        const FrameGeometry* g = record.at(age);
        if (!g) continue;
        freeCells(*g, r + margin, free);
        goalCells(*g, r - 1.0f, goal);
        const bool anyGoal = !g->goals.empty();
        for (int j = 0; j < layers; ++j) {
            for (int n = 0; n < kRows; ++n) {
                // Layer j falls into layer j - 1 (layer 0 stays free to tap).
                shifted(next[j == 0 ? 0 : j - 1].bits[fallRow[n]], fallShift[n], a);
                if (j == 0) shifted(next[layers - 1].bits[tapRow[n]], tapShift[n], b);
                for (int w = 0; w < kWords; ++w) {
                    std::uint64_t v = a[w] | (j == 0 ? b[w] : 0);
                    if (anyGoal) v |= goal[w];
                    cur[j].bits[n][w] = v & free[w];
                }
            }
        }
        // Keep the longest runs of each row.
        Run* out = &table.runs[(static_cast<std::size_t>(age - _fromAge) * kRows) * kRunsPerRow];
        for (int n = 0; n < kRows; ++n) {
            Run best[kRunsPerRow];
            int length[kRunsPerRow] = {};
            const std::uint64_t* bits = cur[0].bits[n];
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
