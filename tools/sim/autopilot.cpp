#include "autopilot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "scenes/BaseLevelScene.h"
#include "sprites/TomSprite.h"

namespace sim {

namespace {
/// Points of room that a plan gives up at its end for each point nearer the
/// next candy (see PlanRequest::nextCandyWeight).
constexpr float kNextCandyWeight = 3.0f;
}  // namespace

int framesAtLeast(double ms) { return static_cast<int>(std::ceil(ms * 60.0 / 1000.0 - 1e-9)); }

int framesNear(double ms) { return static_cast<int>(std::lround(ms * 60.0 / 1000.0)); }

int PilotOptions::lockFrames() const { return tapLockFrames(maxTapsPerSecond, minTapInterval()); }

std::vector<float> marginsTried(const PilotOptions& options) {
    if (!options.margins.empty()) return options.margins;
    return {options.margin, options.margin * 0.66f, options.margin * 0.33f, 0.5f};
}

Autopilot::Autopilot(const CourseRecord& record, PilotOptions options, const SharedGuides* guides, bool verbose)
    : _record(record),
      _options(std::move(options)),
      _guides(guides),
      _verbose(verbose),
      _minTapInterval(_options.minTapInterval()),
      _reactionFrames(_options.reactionFrames()),
      _model(record.level, record.heroFrame) {
    _lockFrames = _options.lockFrames();
    _sharedGuidesFit = _guides && _guides->fit(record, _lockFrames, screenKnowledge());
    if (screenKnowledge()) {
        std::map<std::pair<int, int>, PieceSpan> pieces;  // by slide and piece
        for (int age = 0; age <= record.lastAge; ++age)
            if (const FrameGeometry* g = record.at(age))
                for (const Outline& o : g->solids) {
                    if (o.shownAge < 0) continue;
                    auto [it, fresh] = pieces.try_emplace({o.slide, o.piece}, PieceSpan{o.shownAge, age, age});
                    it->second.lastNear = age;
                }
        for (const auto& [piece, span] : pieces) {
            _shownAges.push_back(span.shown);
            _pieceSpans.push_back(span);
        }
        std::sort(_shownAges.begin(), _shownAges.end());
        _shownAges.erase(std::unique(_shownAges.begin(), _shownAges.end()), _shownAges.end());
    }
}

std::uint64_t Autopilot::eatenMask(const Session& session) const {
    std::uint64_t mask = 0;
    for (const CandyId& c : session.eaten())
        for (std::size_t i = 0; i < _record.candies.size(); ++i)
            if (_record.candies[i].slide == c.slide && _record.candies[i].piece == c.piece)
                mask |= std::uint64_t(1) << i;
    return mask;
}

std::uint64_t Autopilot::tapHistory(const Session& session) {
    std::uint64_t history = 0;
    const int now = session.levelAge();
    for (int age : session.tapAges())
        if (age <= now && now - age < 64) history |= std::uint64_t(1) << (now - age);
    return history;
}

HeroState Autopilot::realState(const Session& session) const {
    HeroState s;
    TomSprite* tom = session.tom();
    BaseLevelScene* level = session.level();
    if (!tom || !level || !tom->getPhysicsBody()) return s;
    engine::PhysicsBody* body = tom->getPhysicsBody();
    // The solver's own numbers: the conversions by 32 are exact.
    s.x = body->getPosition().x / 32.0f;
    s.y = body->getPosition().y / 32.0f;
    s.v = body->getVelocity().y / 32.0f;
    s.scale = tom->getScale();
    s.score = level->getScore();
    const auto& ages = session.eatenAges();
    if (!ages.empty()) {
        // The growth of the last candy: from the scale of that moment to the
        // score's size, moving from the frame after it.
        s.growFrom = session.eatenScales().back();
        s.growTo = _model.targetScale(s.score);
        s.growElapsed = 0.0;
        s.growing = true;
        const double duration = static_cast<double>(TomSprite::GROWTH_SECONDS);
        for (int a = ages.back() + 1; a <= session.levelAge() && s.growing; ++a) {
            s.growElapsed += static_cast<double>(kFrame);
            if (s.growElapsed + 1e-6 >= duration) s.growing = false;
        }
    }
    return s;
}

const Viability* Autopilot::viabilityFor(float margin, const PlanRequest& request) {
    if (_sharedGuidesFit)
        if (const Viability* v = _guides->find(margin)) return v;
    for (auto& [m, v] : _viability)
        if (m == margin) return v.get();
    // Built when a margin is first needed, from that plan on: later plans
    // start later and with at least as many candies. Without guides learnt
    // by heart, a plan that knows only the screen is guided by the fixed
    // course alone.
    auto v = std::make_unique<Viability>();
    v->build(_record, margin, request.startAge, _lockFrames, request.start.score, screenKnowledge() ? -1 : kKnowsAll);
    _viability.emplace_back(margin, std::move(v));
    return _viability.back().second.get();
}

Autopilot::Seen Autopilot::startingState(const Session& session, int age) const {
    const int from = std::max(_firstAge, age - _reactionFrames);
    if (from >= age || static_cast<std::size_t>(from) >= _seen.size()) return Seen{realState(session), eatenMask(session)};
    // What he saw, carried forward over the taps he has made since.
    Seen s = _seen[static_cast<std::size_t>(from)];
    const std::vector<int>& taps = session.tapAges();
    auto tap = std::lower_bound(taps.begin(), taps.end(), from + 1);
    for (int a = from + 1; a <= age; ++a) {
        const bool tapped = tap != taps.end() && *tap == a;
        if (tapped) ++tap;
        stepHero(_record, _model, a, tapped, s.hero, s.eaten);
    }
    return s;
}

void Autopilot::replan(const Session& session, PlanReason reason, int sawAge) {
    const auto t0 = std::chrono::steady_clock::now();
    PlanRequest request;
    request.record = &_record;
    request.startAge = session.levelAge();
    const Seen start = startingState(session, request.startAge);
    request.start = start.hero;
    request.eatenMask = start.eaten;
    request.maxTapsPerSecond = _options.maxTapsPerSecond;
    request.minTapInterval = _minTapInterval;
    request.tapHistory = tapHistory(session);
    request.horizon = _options.horizon;
    if (screenKnowledge()) {
        // As far ahead as the screen showed a reaction time ago, and past every
        // piece it showed: he sees where each one will be until it has gone by.
        request.knownAge = request.startAge - _reactionFrames;
        int last = request.knownAge + _record.screenFrames;
        for (const PieceSpan& p : _pieceSpans)
            if (p.shown <= request.knownAge) last = std::max(last, p.lastNear);
        request.horizon = std::max(1, last - request.startAge);
    }
    const int windowEnd = request.startAge + request.horizon;
    // A plan that sees only the screen still knows by heart where the candies are.
    if (screenKnowledge()) request.nextCandyWeight = kNextCandyWeight;
    request.roomCap = _options.roomCap;
    request.pathRoom = _options.pathRoom;
    _events.push_back(PlanEvent{request.startAge, reason, sawAge, request.knownAge});
    _slipAge = -1;
    _checkedKnown = request.knownAge;
    // Tighter margins and wider searches only when the comfortable ones find nothing.
    const std::vector<float> margins = marginsTried(_options);
    Plan best;
    for (float margin : margins) {
        request.margin = margin;
        request.width = margin < margins.front() ? _options.beam * 2 : _options.beam;
        request.viability = viabilityFor(margin, request);
        // Pieces seen on the screen that are still to pass: the guide is
        // worked out anew over them as far as they reach, leading on into
        // the one learnt by heart.
        Viability window;
        if (screenKnowledge() && seenPieceAhead(request.startAge, windowEnd, request.knownAge)) {
            window.buildWindow(_record, margin, request.startAge, windowEnd, _lockFrames, request.start.score,
                               request.start.score + candiesBetween(request.startAge, windowEnd), request.knownAge,
                               *request.viability);
            request.viability = &window;
        }
        Plan p = makePlan(request);
        if (_verbose)
            std::fprintf(stderr, "autopilot: plan from frame %d, margin %.2f: %s (%d candies, clearance %.2f, %lld states)\n",
                         request.startAge, margin, p.found ? "found" : p.diagnosis.c_str(), p.candies, p.clearance,
                         p.expanded);
        if (p.found) {
            best = std::move(p);
            break;
        }
        // Of the failures, the one that went furthest.
        if (best.diagnosis.empty() || p.taps.size() > best.taps.size()) best = std::move(p);
    }
    _diagnosis = best.found ? std::string() : best.diagnosis;
    _plan = std::move(best);
    _events.back().reach = _plan.startAge + static_cast<int>(_plan.taps.size());
    _planSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool Autopilot::seenPieceAhead(int fromAge, int toAge, int knownAge) const {
    for (const PieceSpan& p : _pieceSpans)
        if (p.shown <= knownAge && p.lastNear > fromAge && p.firstNear <= toAge) return true;
    return false;
}

int Autopilot::candiesBetween(int fromAge, int toAge) const {
    std::vector<int> seen;
    for (int age = fromAge + 1; age <= toAge; ++age)
        if (const FrameGeometry* g = _record.at(age))
            for (const CandyCircle& c : g->candies)
                if (std::find(seen.begin(), seen.end(), c.index) == seen.end()) seen.push_back(c.index);
    return static_cast<int>(seen.size());
}

int Autopilot::newPieceShown(int knownAge) {
    if (knownAge <= _checkedKnown) return -1;
    // Anything new on the screen since the last look?
    const auto first = std::upper_bound(_shownAges.begin(), _shownAges.end(), _checkedKnown);
    _checkedKnown = knownAge;
    return first != _shownAges.end() && *first <= knownAge ? *first : -1;
}

bool Autopilot::wantTap(const Session& session) {
    if (session.state() != GAME_STATE_RUNNING || !_started) return false;
    const int age = session.levelAge() + 1;
    const int i = age - _plan.startAge - 1;
    if (i < 0 || i >= static_cast<int>(_plan.taps.size())) return false;
    return _plan.taps[static_cast<std::size_t>(i)] != 0;
}

void Autopilot::observe(const Session& session, bool mayReplan) {
    if (session.state() != GAME_STATE_RUNNING) return;
    const int age = session.levelAge();
    if (!_started) _firstAge = age;
    if (static_cast<int>(_seen.size()) <= age) _seen.resize(static_cast<std::size_t>(age) + 1);
    _seen[static_cast<std::size_t>(age)] = Seen{realState(session), eatenMask(session)};
    if (!_started) {
        _started = true;
        replan(session, PlanReason::START, age);
        return;
    }
    const int i = age - _plan.startAge - 1;
    const int planned = static_cast<int>(_plan.states.size());
    if (i < 0) return;
    if (i >= planned) {
        // A plan that looked only so far ahead and could not be made again at
        // its end (a tap was on its way) is made again as soon as it can be.
        if (_plan.partial && mayReplan) {
            ++_replans;
            replan(session, PlanReason::RENEWAL, age);
        }
        return;
    }
    const HeroState& expected = _plan.states[static_cast<std::size_t>(i)];
    const Seen& real = _seen[static_cast<std::size_t>(age)];
    const bool apart = real.hero.y != expected.y || real.hero.x != expected.x || real.hero.v != expected.v ||
                       real.hero.score != expected.score || real.eaten != _plan.masks[static_cast<std::size_t>(i)];
    if (apart && _slipAge < 0) {
        _slipAge = age;
        if (_verbose)
            std::fprintf(stderr,
                         "autopilot: frame %d: the hero is at %.6f v %.6f s %.6f g%d %.4f (plan %.6f v %.6f s %.6f g%d %.4f), %d candies (plan %d)\n",
                         age, real.hero.yPoints(), real.hero.vPoints(), real.hero.scale, real.hero.growing,
                         real.hero.growElapsed, expected.yPoints(), expected.vPoints(), expected.scale, expected.growing,
                         expected.growElapsed, real.hero.score, expected.score);
    }
    if (!mayReplan) return;
    PlanReason reason;
    int saw = age;
    if (_slipAge >= 0 && age - _slipAge >= _reactionFrames && _slips < _options.maxReplans)
        reason = PlanReason::SLIP, saw = _slipAge, ++_slips;
    else if (screenKnowledge() && (saw = newPieceShown(age - _reactionFrames)) >= 0)
        reason = PlanReason::NEW_PIECE;
    else if (_plan.partial && i + 1 == planned)
        reason = PlanReason::RENEWAL, saw = age;  // a plan that looked only so far ahead is made again at its end
    else
        return;
    ++_replans;
    replan(session, reason, saw);
}

}  // namespace sim
