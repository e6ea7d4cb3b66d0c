#include "planner.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>

#include "core/GameConstants.h"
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

namespace {

/// Each candy of `touched` added to `mask` and eaten, lowest index first.
void eat(const HeroModel& model, HeroState& hero, std::uint64_t& mask, std::uint64_t touched) {
    while (touched) {
        const int bit = std::countr_zero(touched);
        touched &= touched - 1;
        mask |= std::uint64_t(1) << bit;
        model.eat(hero);
    }
}

}  // namespace

void stepHero(const CourseRecord& record, const HeroModel& model, int age, bool tap, HeroState& hero,
              std::uint64_t& eatenMask) {
    const HeroState before = hero;
    model.frame(hero, tap);
    eat(model, hero, eatenMask, candiesTouched(record, age, before, hero, eatenMask));
}

namespace {

/// One plan's search, frame by frame: every kept line is expanded by a tap
/// and by none, the best of them are kept for the next frame, until a line
/// wins at the flag, none is left, or the horizon is reached; then the
/// winning line (or, for a diagnosis, the one that got furthest) is traced
/// back to its taps.
class Search {
public:
    explicit Search(const PlanRequest& req);
    /// Frame after frame, until a line wins at the flag, none is left, or the last frame is searched.
    void run();
    /// The plan that the search found, or why it found none.
    Plan result() const;

private:
    /// The lines after frame `age` into `_candidates`, merged by bucket, and
    /// the best of them that touches the flag into `winner`; false when none does.
    bool expand(int age, Node& winner);
    /// `parent` (index `index` of the kept lines) after frame `age` with or
    /// without a tap, scored; false when it runs into something solid.
    bool child(const Node& parent, std::uint32_t index, bool tap, int age, Node& n, bool& atFlag);
    /// The lines kept for the next frame: those of the highest candy counts,
    /// at most `width` of each; false when there are none.
    bool keepBest(int age);
    /// Of the lines `pool` with one candy count: half kept for their room, half
    /// for being on course for the next candy.
    void choose(int age, std::vector<std::uint32_t>& pool);
    /// At the horizon: the kept line to end on.
    std::uint32_t bestAtHorizon() const;
    /// Why no plan was found.
    std::string diagnosis() const;
    /// The kept line with the most candies, then the most room: where a plan
    /// that found no way shows the run ending.
    std::uint32_t furthestLine() const;
    /// The taps of the line kept at `index` in the last frame, and the states
    /// they give, played forward with the model.
    void traceBack(std::uint32_t index, Plan& plan) const;

    const PlanRequest& _req;
    const CourseRecord& _record;
    const HeroModel _model;
    const int _expected;
    const std::vector<CandyWindow> _windows;
    const int _lastAge;  ///< the last frame searched

    std::vector<Node> _current;  ///< the lines kept after the frame before
    std::vector<std::vector<std::uint32_t>> _links;  ///< per frame, the kept lines' links
    std::vector<Node> _candidates;  ///< the lines after the frame being expanded, one per bucket
    std::unordered_map<std::uint64_t, std::uint32_t> _buckets;
    const FrameGeometry* _frame = nullptr;  ///< the course in the frame being expanded
    FrameBlocks _blocks;
    long long _expanded = 0;

    int _bestWinnerCandies = -1;  ///< the most candies of a line that touched the flag
    bool _haveWinner = false;     ///< a line touched the flag with the candies the level asks for
    int _winnerAge = 0;
    int _deathAge = 0;            ///< the frame in which every line ran into something
    int _maxCandiesSeen = 0;      ///< the most candies of a line kept
};

Search::Search(const PlanRequest& req)
    : _req(req),
      _record(*req.record),
      _model(_record.level, _record.heroFrame),
      _expected(_record.expectedCandy),
      _windows(candyWindows(_record)),
      _lastAge(req.horizon > 0 ? std::min(_record.lastAge, req.startAge + req.horizon) : _record.lastAge),
      _current(1),
      _blocks(req.knownAge),
      _maxCandiesSeen(std::popcount(req.eatenMask)) {
    _current[0].hero = req.start;
    _current[0].mask = req.eatenMask;
    _current[0].minClear = kClearCap;
    _current[0].minRoom = req.roomCap;
    _current[0].taps = req.tapHistory;
    _links.reserve(static_cast<std::size_t>(std::max(0, _record.lastAge - req.startAge)));
}

void Search::run() {
    for (int age = _req.startAge + 1; age <= _lastAge; ++age) {
        Node winner;
        if (expand(age, winner) && winner.hero.score > _bestWinnerCandies) {
            _bestWinnerCandies = winner.hero.score;
            if (winner.hero.score >= _expected) {
                // The winner is the only line of this frame, for the way back.
                _links.push_back({winner.link});
                _winnerAge = age;
                _haveWinner = true;
                break;
            }
        }
        if (!keepBest(age)) {
            _deathAge = age;
            break;
        }
    }
}

Plan Search::result() const {
    Plan plan;
    plan.startAge = _req.startAge;
    plan.margin = _req.margin;
    plan.knownAge = _req.knownAge;
    plan.expanded = _expanded;
    std::uint32_t last = 0;  // the line traced back, among those kept in the last frame
    // Stopped at the horizon with lines still going: the best of them.
    bool partial = false;
    if (!_haveWinner && _deathAge == 0 && _lastAge < _record.lastAge && !_current.empty()) {
        last = bestAtHorizon();
        partial = _current[last].viable || !_req.viability;
    }
    if (!_haveWinner && !partial) {
        plan.diagnosis = diagnosis();
        // The line that got furthest, so that a run shows where it ends.
        if (_links.empty() || _current.empty()) return plan;
        last = furthestLine();
    }
    traceBack(last, plan);
    if (partial) {
        plan.found = true;
        plan.partial = true;
    }
    if (_haveWinner) {
        plan.flagAge = _winnerAge;
        plan.reachedFlag = true;
        plan.found = plan.candies >= _expected;
    }
    return plan;
}

bool Search::expand(int age, Node& winner) {
    _frame = _record.at(age);
    _blocks.reset(_frame);
    _candidates.clear();
    _buckets.clear();
    bool won = false;
    Node n;  // every child in turn (child() sets each field)
    for (std::uint32_t i = 0; i < _current.size(); ++i) {
        const Node& parent = _current[i];
        for (int tap = 0; tap < 2; ++tap) {
            if (tap && !tapAllowed(parent.taps, _req.maxTapsPerSecond, _req.minTapInterval)) continue;
            ++_expanded;
            bool atFlag = false;
            if (!child(parent, i, tap != 0, age, n, atFlag)) continue;
            if (atFlag) {
                // The run ends at the flag: the line with the most candies, then the most room.
                if (!won || n.hero.score > winner.hero.score ||
                    (n.hero.score == winner.hero.score && n.safeScore > winner.safeScore)) {
                    winner = n;
                    won = true;
                }
                continue;
            }
            auto [it, inserted] = _buckets.try_emplace(n.key, static_cast<std::uint32_t>(_candidates.size()));
            if (inserted) {
                _candidates.push_back(n);
            } else {
                Node& old = _candidates[it->second];
                if (n.safeScore > old.safeScore) old = n;
            }
        }
    }
    return won;
}

bool Search::child(const Node& parent, std::uint32_t index, bool tap, int age, Node& n, bool& atFlag) {
    n.hero = parent.hero;
    n.mask = parent.mask;
    n.taps = nextTapHistory(parent.taps, tap);
    n.candyScore = 0;  // worked out only when lines must be chosen
    _model.frame(n.hero, tap);
    const float y = n.hero.yPoints();
    const float r = n.hero.radiusPoints();
    // Solids, with the margin.
    const float rq = quantised(r + _req.margin);
    bool hit = false;
    float clear = kCentreCap;
    for (const Interval& b : _blocks.at(rq)) {
        if (y >= b.lo && y <= b.hi) {
            hit = true;
            break;
        }
        clear = std::min(clear, y < b.lo ? b.lo - y : y - b.hi);
    }
    if (hit) return false;
    // Candies: eaten in this frame's physics step.
    eat(_model, n.hero, n.mask, candiesTouched(_record, age, parent.hero, n.hero, n.mask));
    n.clearNow = clear + (rq - r);
    n.minClear = std::min(parent.minClear, std::min(kClearCap, n.clearNow));
    n.link = (index << 1) | static_cast<std::uint32_t>(tap);
    n.key = bucketKey(n.hero);
    // Under a limit, a line that has taps to spare is not merged with one that has none,
    // nor, under a least interval, one that may tap sooner with one that must wait longer.
    if (_req.maxTapsPerSecond > 0 && !tapAllowed(n.taps, _req.maxTapsPerSecond)) n.key ^= std::uint64_t(1) << 63;
    n.key ^= static_cast<std::uint64_t>(framesBarred(n.taps, _req.minTapInterval)) << 56;
    // The flag.
    if (_frame) {
        for (const Outline& goal : _frame->goals) {
            float lo, hi;
            if (touchingRange(goal, kHeroX, r - kGoalOverlap, lo, hi) && y >= lo && y <= hi) atFlag = true;
        }
    }
    // Room inside the set from which the flag can still be reached
    // counts first; lines outside it come after every line inside.
    const float room = _req.viability ? _req.viability->room(age, n.hero.score, y, n.hero.vPoints()) : 0.0f;
    n.viable = room >= 0.0f;
    n.minRoom = std::min(parent.minRoom, std::min(std::max(room, 0.0f), _req.roomCap));
    if (_req.pathRoom)
        // The room all along the line, then the room now: a line that
        // a slip of the timing cannot throw off.
        n.safeScore = n.viable ? 1000.0f + n.minRoom * 6.0f + std::min(room, _req.roomCap) * 4.0f + n.minClear
                               : n.clearNow;
    else
        n.safeScore = n.viable ? 1000.0f + std::min(room, _req.roomCap) * 10.0f + n.minClear : n.clearNow;
    return true;
}

// Out of the frame loop: inlined there, it crowds the registers of the
// expansion's inner loops: a plan then takes about 2% more instructions
// (callgrind, GCC 12 at -O2).
[[gnu::noinline]] bool Search::keepBest(int age) {
    // Group by candy count; keep the highest counts.
    std::vector<int> counts;
    for (const Node& n : _candidates) counts.push_back(n.hero.score);
    if (counts.empty()) return false;
    std::sort(counts.begin(), counts.end(), std::greater<int>());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    if (static_cast<int>(counts.size()) > _req.levels) counts.resize(static_cast<std::size_t>(_req.levels));
    _maxCandiesSeen = std::max(_maxCandiesSeen, counts.front());

    std::vector<Node> next;
    next.reserve(static_cast<std::size_t>(_req.width) * counts.size());
    for (int count : counts) {
        std::vector<std::uint32_t> pool;
        for (std::uint32_t k = 0; k < _candidates.size(); ++k)
            if (_candidates[k].hero.score == count) pool.push_back(k);
        if (static_cast<int>(pool.size()) > _req.width) choose(age, pool);
        for (std::uint32_t k : pool) next.push_back(_candidates[k]);
    }
    std::vector<std::uint32_t> frameLinks(next.size());
    for (std::size_t k = 0; k < next.size(); ++k) frameLinks[k] = next[k].link;
    _links.push_back(std::move(frameLinks));
    _current.swap(next);
    return true;
}

void Search::choose(int age, std::vector<std::uint32_t>& pool) {
    // The next candy each line could go for, and how well it is on course for it.
    for (std::uint32_t k : pool) {
        Node& n = _candidates[k];
        n.candyScore = -1e9f;
        for (const CandyWindow& w : _windows) {
            if (w.last < age || (n.mask >> w.index) & 1u) continue;
            const float frames = static_cast<float>(std::max(0, w.first - age));
            const float dy = std::fabs(w.y - n.hero.yPoints());
            n.candyScore = (n.viable ? 1000.0f : 0.0f) - dy / (1.0f + frames / 30.0f) + n.minClear;
            break;
        }
    }
    const std::size_t half = static_cast<std::size_t>(_req.width) / 2;
    std::nth_element(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(half), pool.end(),
                     [&](std::uint32_t a, std::uint32_t b) {
                         return _candidates[a].safeScore > _candidates[b].safeScore;
                     });
    std::nth_element(pool.begin() + static_cast<std::ptrdiff_t>(half),
                     pool.begin() + static_cast<std::ptrdiff_t>(_req.width), pool.end(),
                     [&](std::uint32_t a, std::uint32_t b) {
                         return _candidates[a].candyScore > _candidates[b].candyScore;
                     });
    pool.resize(static_cast<std::size_t>(_req.width));
}

std::uint32_t Search::bestAtHorizon() const {
    // How far off the line's end is from the next candy still to come
    // (points, less for a candy further on), for a plan that is to head
    // for it; 0 when none comes within kNextCandyFrames.
    auto offCandy = [&](const Node& n) {
        if (_req.nextCandyWeight <= 0) return 0.0f;
        for (const CandyWindow& w : _windows) {
            if (w.last < _lastAge || (n.mask >> w.index) & 1u) continue;
            const float frames = static_cast<float>(std::max(0, w.first - _lastAge));
            if (frames > kNextCandyFrames) return 0.0f;
            return std::fabs(w.y - n.hero.yPoints()) / (1.0f + frames / 30.0f);
        }
        return 0.0f;
    };
    auto better = [&](const Node& a, const Node& b) {
        if (a.viable != b.viable) return a.viable;
        if (a.hero.score != b.hero.score) return a.hero.score > b.hero.score;
        return a.safeScore - _req.nextCandyWeight * offCandy(a) > b.safeScore - _req.nextCandyWeight * offCandy(b);
    };
    std::uint32_t best = 0;
    for (std::uint32_t k = 1; k < _current.size(); ++k)
        if (better(_current[k], _current[best])) best = k;
    return best;
}

std::string Search::diagnosis() const {
    char text[256];
    if (_deathAge > 0) {
        std::snprintf(text, sizeof text,
                      "no way on: every line runs into something in frame %d (slide %d), with %d candies at best",
                      _deathAge, slideAtHero(_record, _deathAge), _maxCandiesSeen);
    } else if (_bestWinnerCandies >= 0) {
        std::snprintf(text, sizeof text, "the flag is reached with %d candies at most; the level asks for %d",
                      _bestWinnerCandies, _expected);
    } else {
        std::snprintf(text, sizeof text, "the flag is never reached (%d candies at best)", _maxCandiesSeen);
    }
    return text;
}

std::uint32_t Search::furthestLine() const {
    std::uint32_t best = 0;
    for (std::uint32_t k = 1; k < _current.size(); ++k) {
        const Node& a = _current[k];
        const Node& b = _current[best];
        if (a.hero.score > b.hero.score || (a.hero.score == b.hero.score && a.safeScore > b.safeScore)) best = k;
    }
    return best;
}

void Search::traceBack(std::uint32_t index, Plan& plan) const {
    // The way back through the links...
    const std::size_t frames = _links.size();
    plan.taps.assign(frames, 0);
    for (std::size_t f = frames; f-- > 0;) {
        const std::uint32_t link = _links[f][index];
        plan.taps[f] = static_cast<std::uint8_t>(link & 1u);
        index = link >> 1;
    }
    // ...then forward again with the model.
    HeroState s = _req.start;
    std::uint64_t mask = _req.eatenMask;
    float clearance = std::numeric_limits<float>::max();
    for (std::size_t f = 0; f < frames; ++f) {
        const int age = _req.startAge + 1 + static_cast<int>(f);
        stepHero(_record, _model, age, plan.taps[f] != 0, s, mask);
        plan.states.push_back(s);
        plan.masks.push_back(mask);
        if (const FrameGeometry* g = _record.at(age)) {
            for (const Outline& o : g->solids)
                if (known(o, _req.knownAge))
                    clearance =
                        std::min(clearance, distanceToOutline(o, engine::Vec2(kHeroX, s.yPoints())) - s.radiusPoints());
        }
    }
    plan.candies = s.score;
    plan.clearance = clearance;
}

}  // namespace

Plan makePlan(const PlanRequest& request) {
    Search search(request);
    search.run();
    return search.result();
}

}  // namespace sim
