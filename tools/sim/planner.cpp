#include "planner.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>

#include "app/GameConstants.h"
#include "scenes/BaseLevelScene.h"

namespace sim {

namespace {

constexpr float kHeroX = BaseLevelScene::TOM_X;
/// A candy is taken during the step once the circles come this close
/// (the solver's time of impact stops 3 slops short of touching).
constexpr float kSweptTouch = 0.48f;
/// The flag counts as reached only when he overlaps it by this much.
constexpr float kGoalOverlap = 1.0f;
/// Merging buckets: position (points) and speed (points per second).
constexpr float kYBucket = 1.0f;
constexpr float kVBucket = 6.5f;
constexpr float kClearCap = 8.0f;
constexpr float kCentreCap = 60.0f;
/// A plan that stops short heads for the next candy if it comes within 4 s.
constexpr float kNextCandyFrames = 240.0f;

struct Interval {
    float lo, hi;
};

struct Node {
    HeroState hero;
    std::uint64_t mask = 0;
    float minClear = 0;  // smallest clearance so far (vertical estimate)
    float minRoom = 0;   // smallest room in the guide's set so far (capped), for lines kept for their room
    float clearNow = 0;
    float safeScore = 0;
    float candyScore = 0;
    bool viable = false;
    std::uint64_t taps = 0;  // tap history, for the limit on taps per second
    std::uint32_t link = 0;  // parent index << 1 | tap
    std::uint64_t key = 0;
};

/// Free and blocked ranges of the hero's centre in one frame, per radius.
class FrameBlocks {
public:
    explicit FrameBlocks(int knownAge) : _knownAge(knownAge) {}
    void reset(const FrameGeometry* g) {
        _g = g;
        _cache.clear();
    }
    const std::vector<Interval>& at(float radius) {
        for (auto& entry : _cache)
            if (entry.first == radius) return entry.second;
        _cache.emplace_back(radius, std::vector<Interval>());
        std::vector<Interval>& out = _cache.back().second;
        if (_g) {
            for (const Outline& o : _g->solids) {
                float lo, hi;
                if (known(o, _knownAge) && touchingRange(o, kHeroX, radius, lo, hi)) out.push_back({lo, hi});
            }
        }
        return out;
    }

private:
    int _knownAge;
    const FrameGeometry* _g = nullptr;
    std::vector<std::pair<float, std::vector<Interval>>> _cache;
};

float quantised(float r) { return std::ceil(r * 4.0f) / 4.0f; }

std::uint64_t bucketKey(const HeroState& s) {
    const auto yb = static_cast<std::int64_t>(std::floor(s.yPoints() / kYBucket));
    const auto vb = static_cast<std::int64_t>(std::floor(s.vPoints() / kVBucket));
    const std::int64_t g = s.growing ? 1 + static_cast<std::int64_t>(s.growElapsed * 60.0 / 6.0) : 0;
    return (static_cast<std::uint64_t>(yb + 32768) << 40) ^ (static_cast<std::uint64_t>(vb + 32768) << 20) ^
           (static_cast<std::uint64_t>(s.score) << 4) ^ static_cast<std::uint64_t>(g);
}

struct CandyWindow {
    int index = 0;
    int first = 0, last = -1;  // ages when it is within reach of the column
    float y = 0;
};

std::vector<CandyWindow> candyWindows(const CourseRecord& record) {
    std::vector<CandyWindow> w(record.candies.size());
    for (std::size_t i = 0; i < w.size(); ++i) w[i].index = static_cast<int>(i);
    for (int age = 0; age <= record.lastAge; ++age) {
        const FrameGeometry* g = record.at(age);
        if (!g) continue;
        for (const CandyCircle& c : g->candies) {
            if (c.index < 0 || std::fabs(c.centre.x - kHeroX) > 60.0f) continue;
            CandyWindow& cw = w[static_cast<std::size_t>(c.index)];
            if (cw.last < 0) cw.first = age;
            cw.last = age;
            cw.y = c.centre.y;
        }
    }
    std::sort(w.begin(), w.end(), [](const CandyWindow& a, const CandyWindow& b) { return a.first < b.first; });
    return w;
}

const CandyCircle* findCandy(const FrameGeometry* g, int index) {
    if (!g) return nullptr;
    for (const CandyCircle& c : g->candies)
        if (c.index == index) return &c;
    return nullptr;
}

}  // namespace

bool tapAllowed(std::uint64_t history, int maxPerSecond, int minInterval) {
    // A tap `minInterval` frames after the last is the first allowed: the
    // minInterval - 1 frames before this one hold none.
    if (minInterval > 1 && (history & ((std::uint64_t(1) << (minInterval - 1)) - 1)) != 0) return false;
    if (maxPerSecond <= 0) return true;
    // The 59 frames before this one and this one make a second.
    constexpr std::uint64_t kWindow = (std::uint64_t(1) << 59) - 1;
    return std::popcount(history & kWindow) < maxPerSecond;
}

namespace {

/// Frames until a tap is allowed again after a frame with history `taps`
/// (bit 0: this frame), under a least interval.
int framesBarred(std::uint64_t taps, int minInterval) {
    if (minInterval <= 1 || taps == 0) return 0;
    return std::max(0, minInterval - 1 - std::countr_zero(taps));
}

}  // namespace

int slideAtHero(const CourseRecord& record, int age) {
    const FrameGeometry* g = record.at(std::min(age, record.lastAge));
    if (!g) return 0;
    return static_cast<int>(std::floor((kHeroX + g->scroll) / DESIGN_SIZE.width)) + 1;
}

std::uint64_t candiesTouched(const CourseRecord& record, int age, const HeroState& before, const HeroState& after,
                             std::uint64_t eatenMask) {
    const FrameGeometry* g = record.at(age);
    const FrameGeometry* gp = record.at(age - 1);
    if (!g) return 0;
    std::uint64_t touched = 0;
    const float r = after.radiusPoints();  // the body has taken this frame's scale before the step
    for (const CandyCircle& c : g->candies) {
        if (c.index < 0 || (eatenMask >> c.index) & 1u) continue;
        const float reach = r + c.radius;
        const float dx = c.centre.x - kHeroX;
        const float dy = c.centre.y - after.yPoints();
        bool hit = dx * dx + dy * dy <= (reach - kSweptTouch) * (reach - kSweptTouch);
        if (!hit) {
            if (const CandyCircle* p = findCandy(gp, c.index)) {
                const float px = p->centre.x - kHeroX;
                const float py = p->centre.y - before.yPoints();
                hit = px * px + py * py <= reach * reach;
            }
        }
        if (hit) touched |= std::uint64_t(1) << c.index;
    }
    return touched;
}

Plan makePlan(const PlanRequest& req) {
    Plan plan;
    plan.startAge = req.startAge;
    const CourseRecord& record = *req.record;
    const HeroModel model(record.level, record.heroFrame);
    const int expected = record.expectedCandy;
    const std::vector<CandyWindow> windows = candyWindows(record);

    std::vector<Node> current(1);
    current[0].hero = req.start;
    current[0].mask = req.eatenMask;
    current[0].minClear = kClearCap;
    current[0].minRoom = req.roomCap;
    current[0].taps = req.tapHistory;
    std::vector<std::vector<std::uint32_t>> links;  // per frame, the kept states' links
    links.reserve(static_cast<std::size_t>(std::max(0, record.lastAge - req.startAge)));

    std::vector<Node> candidates;
    std::unordered_map<std::uint64_t, std::uint32_t> buckets;
    FrameBlocks blocks(req.knownAge);
    plan.margin = req.margin;
    plan.knownAge = req.knownAge;
    int bestWinnerCandies = -1;
    int winnerAge = 0;
    std::uint32_t winnerIndex = 0;
    bool haveWinner = false;
    int deathAge = 0;
    int maxCandiesSeen = std::popcount(req.eatenMask);

    const int lastAge = req.horizon > 0 ? std::min(record.lastAge, req.startAge + req.horizon) : record.lastAge;
    for (int age = req.startAge + 1; age <= lastAge; ++age) {
        const FrameGeometry* g = record.at(age);
        blocks.reset(g);
        candidates.clear();
        buckets.clear();
        // The best state of this frame that touches the flag (its run ends there).
        bool frameWon = false;
        Node winner;

        for (std::uint32_t i = 0; i < current.size(); ++i) {
            const Node& parent = current[i];
            for (int tap = 0; tap < 2; ++tap) {
                if (tap && !tapAllowed(parent.taps, req.maxTapsPerSecond, req.minTapInterval)) continue;
                ++plan.expanded;
                Node n;
                n.hero = parent.hero;
                n.mask = parent.mask;
                n.taps = nextTapHistory(parent.taps, tap != 0);
                model.frame(n.hero, tap != 0);
                const float y = n.hero.yPoints();
                const float r = n.hero.radiusPoints();
                // Solids, with the margin.
                const float rq = quantised(r + req.margin);
                const std::vector<Interval>& blocked = blocks.at(rq);
                bool hit = false;
                float clear = kCentreCap;
                for (const Interval& b : blocked) {
                    if (y >= b.lo && y <= b.hi) {
                        hit = true;
                        break;
                    }
                    clear = std::min(clear, y < b.lo ? b.lo - y : y - b.hi);
                }
                if (hit) continue;
                // Candies: eaten in this frame's physics step.
                std::uint64_t touched = candiesTouched(record, age, parent.hero, n.hero, n.mask);
                while (touched) {
                    const int bit = std::countr_zero(touched);
                    touched &= touched - 1;
                    n.mask |= std::uint64_t(1) << bit;
                    model.eat(n.hero);
                }
                n.clearNow = clear + (rq - r);
                n.minClear = std::min(parent.minClear, std::min(kClearCap, n.clearNow));
                n.link = (i << 1) | static_cast<std::uint32_t>(tap);
                n.key = bucketKey(n.hero);
                // Under a limit, a line that has taps to spare is not merged with one that has none,
                // nor, under a least interval, one that may tap sooner with one that must wait longer.
                if (req.maxTapsPerSecond > 0 && !tapAllowed(n.taps, req.maxTapsPerSecond)) n.key ^= std::uint64_t(1) << 63;
                n.key ^= static_cast<std::uint64_t>(framesBarred(n.taps, req.minTapInterval)) << 56;
                // The flag.
                bool atFlag = false;
                if (g) {
                    for (const Outline& goal : g->goals) {
                        float lo, hi;
                        if (touchingRange(goal, kHeroX, r - kGoalOverlap, lo, hi) && y >= lo && y <= hi) atFlag = true;
                    }
                }
                // Room inside the set from which the flag can still be reached
                // counts first; lines outside it come after every line inside.
                const float room = req.viability ? req.viability->room(age, n.hero.score, y, n.hero.vPoints()) : 0.0f;
                n.viable = room >= 0.0f;
                n.minRoom = std::min(parent.minRoom, std::min(std::max(room, 0.0f), req.roomCap));
                if (req.pathRoom)
                    // The room all along the line, then the room now: a line that
                    // a slip of the timing cannot throw off.
                    n.safeScore = n.viable ? 1000.0f + n.minRoom * 6.0f + std::min(room, req.roomCap) * 4.0f + n.minClear
                                           : n.clearNow;
                else
                    n.safeScore = n.viable ? 1000.0f + std::min(room, req.roomCap) * 10.0f + n.minClear : n.clearNow;
                if (atFlag) {
                    if (!frameWon || n.hero.score > winner.hero.score ||
                        (n.hero.score == winner.hero.score && n.safeScore > winner.safeScore)) {
                        winner = n;
                        frameWon = true;
                    }
                    continue;  // the run ends at the flag
                }
                auto [it, inserted] = buckets.try_emplace(n.key, static_cast<std::uint32_t>(candidates.size()));
                if (inserted) {
                    candidates.push_back(n);
                } else {
                    Node& old = candidates[it->second];
                    if (n.safeScore > old.safeScore) old = n;
                }
            }
        }

        if (frameWon && winner.hero.score > bestWinnerCandies) {
            bestWinnerCandies = winner.hero.score;
            if (winner.hero.score >= expected) {
                // The winner is the only state of this frame, for the way back.
                links.push_back({winner.link});
                winnerAge = age;
                winnerIndex = 0;
                haveWinner = true;
                break;
            }
        }

        // Group by candy count; keep the highest counts.
        std::vector<int> counts;
        for (const Node& n : candidates) counts.push_back(n.hero.score);
        if (counts.empty()) {
            deathAge = age;
            break;
        }
        std::sort(counts.begin(), counts.end(), std::greater<int>());
        counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
        if (static_cast<int>(counts.size()) > req.levels) counts.resize(static_cast<std::size_t>(req.levels));
        maxCandiesSeen = std::max(maxCandiesSeen, counts.front());

        // The next candy each state could go for.
        std::vector<Node> next;
        next.reserve(static_cast<std::size_t>(req.width) * counts.size());
        for (int count : counts) {
            std::vector<std::uint32_t> pool;
            for (std::uint32_t k = 0; k < candidates.size(); ++k)
                if (candidates[k].hero.score == count) pool.push_back(k);
            if (static_cast<int>(pool.size()) > req.width) {
                for (std::uint32_t k : pool) {
                    Node& n = candidates[k];
                    n.candyScore = -1e9f;
                    for (const CandyWindow& w : windows) {
                        if (w.last < age || (n.mask >> w.index) & 1u) continue;
                        const float frames = static_cast<float>(std::max(0, w.first - age));
                        const float dy = std::fabs(w.y - n.hero.yPoints());
                        n.candyScore = (n.viable ? 1000.0f : 0.0f) - dy / (1.0f + frames / 30.0f) + n.minClear;
                        break;
                    }
                }
                const std::size_t half = static_cast<std::size_t>(req.width) / 2;
                std::nth_element(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(half), pool.end(),
                                 [&](std::uint32_t a, std::uint32_t b) {
                                     return candidates[a].safeScore > candidates[b].safeScore;
                                 });
                std::nth_element(pool.begin() + static_cast<std::ptrdiff_t>(half),
                                 pool.begin() + static_cast<std::ptrdiff_t>(req.width), pool.end(),
                                 [&](std::uint32_t a, std::uint32_t b) {
                                     return candidates[a].candyScore > candidates[b].candyScore;
                                 });
                pool.resize(static_cast<std::size_t>(req.width));
            }
            for (std::uint32_t k : pool) next.push_back(candidates[k]);
        }
        std::vector<std::uint32_t> frameLinks(next.size());
        for (std::size_t k = 0; k < next.size(); ++k) frameLinks[k] = next[k].link;
        links.push_back(std::move(frameLinks));
        current.swap(next);
    }

    // Stopped at the horizon with lines still going: the best of them.
    bool partial = false;
    if (!haveWinner && deathAge == 0 && lastAge < record.lastAge && !current.empty()) {
        winnerIndex = 0;
        // How far off the line's end is from the next candy still to come
        // (points, less for a candy further on), for a plan that is to head
        // for it; 0 when none comes within kNextCandyFrames.
        auto offCandy = [&](const Node& n) {
            if (req.nextCandyWeight <= 0) return 0.0f;
            for (const CandyWindow& w : windows) {
                if (w.last < lastAge || (n.mask >> w.index) & 1u) continue;
                const float frames = static_cast<float>(std::max(0, w.first - lastAge));
                if (frames > kNextCandyFrames) return 0.0f;
                return std::fabs(w.y - n.hero.yPoints()) / (1.0f + frames / 30.0f);
            }
            return 0.0f;
        };
        auto better = [&](const Node& a, const Node& b) {
            if (a.viable != b.viable) return a.viable;
            if (a.hero.score != b.hero.score) return a.hero.score > b.hero.score;
            return a.safeScore - req.nextCandyWeight * offCandy(a) > b.safeScore - req.nextCandyWeight * offCandy(b);
        };
        for (std::uint32_t k = 1; k < current.size(); ++k)
            if (better(current[k], current[winnerIndex])) winnerIndex = k;
        partial = current[winnerIndex].viable || !req.viability;
    }
    if (partial) {
        // The way back below.
    } else if (!haveWinner) {
        char text[256];
        if (deathAge > 0) {
            std::snprintf(text, sizeof text,
                          "no way on: every line runs into something in frame %d (slide %d), with %d candies at best",
                          deathAge, slideAtHero(record, deathAge), maxCandiesSeen);
        } else if (bestWinnerCandies >= 0) {
            std::snprintf(text, sizeof text, "the flag is reached with %d candies at most; the level asks for %d",
                          bestWinnerCandies, expected);
        } else {
            std::snprintf(text, sizeof text, "the flag is never reached (%d candies at best)", maxCandiesSeen);
        }
        plan.diagnosis = text;
        // The line that got furthest, so that a run shows where it ends.
        if (links.empty() || current.empty()) return plan;
        winnerIndex = 0;
        for (std::uint32_t k = 1; k < current.size(); ++k) {
            const Node& a = current[k];
            const Node& b = current[winnerIndex];
            if (a.hero.score > b.hero.score || (a.hero.score == b.hero.score && a.safeScore > b.safeScore))
                winnerIndex = k;
        }
    }

    // The way back from the winner, then forward again with the model.
    const std::size_t frames = links.size();
    plan.taps.assign(frames, 0);
    std::uint32_t index = winnerIndex;
    for (std::size_t f = frames; f-- > 0;) {
        const std::uint32_t link = links[f][index];
        plan.taps[f] = static_cast<std::uint8_t>(link & 1u);
        index = link >> 1;
    }
    HeroState s = req.start;
    std::uint64_t mask = req.eatenMask;
    float clearance = std::numeric_limits<float>::max();
    for (std::size_t f = 0; f < frames; ++f) {
        const int age = req.startAge + 1 + static_cast<int>(f);
        const HeroState before = s;
        model.frame(s, plan.taps[f] != 0);
        std::uint64_t touched = candiesTouched(record, age, before, s, mask);
        while (touched) {
            const int bit = std::countr_zero(touched);
            touched &= touched - 1;
            mask |= std::uint64_t(1) << bit;
            model.eat(s);
        }
        plan.states.push_back(s);
        plan.masks.push_back(mask);
        if (const FrameGeometry* g = record.at(age)) {
            for (const Outline& o : g->solids)
                if (known(o, req.knownAge))
                    clearance =
                        std::min(clearance, distanceToOutline(o, engine::Vec2(kHeroX, s.yPoints())) - s.radiusPoints());
        }
    }
    plan.candies = s.score;
    plan.clearance = clearance;
    if (partial) {
        plan.found = true;
        plan.partial = true;
    }
    if (haveWinner) {
        plan.flagAge = winnerAge;
        plan.reachedFlag = true;
        plan.found = s.score >= expected;
    }
    return plan;
}

}  // namespace sim
