#include "autopilot.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

#include "scenes/BaseLevelScene.h"
#include "sprites/TomSprite.h"

namespace sim {

Autopilot::Autopilot(const CourseRecord& record, AutopilotOptions options)
    : _record(record), _options(options), _model(record.level, record.heroFrame) {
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
    for (auto& [m, v] : _viability)
        if (m == margin) return v.get();
    // Built when a margin is first needed, from that plan on: later plans
    // start later and with at least as many candies.
    auto v = std::make_unique<Viability>();
    v->build(_record, margin, request.startAge, _options.maxTapsPerSecond, request.start.score);
    _viability.emplace_back(margin, std::move(v));
    return _viability.back().second.get();
}

void Autopilot::replan(const Session& session) {
    const auto t0 = std::chrono::steady_clock::now();
    PlanRequest request;
    request.record = &_record;
    request.startAge = session.levelAge();
    request.start = realState(session);
    request.eatenMask = eatenMask(session);
    request.maxTapsPerSecond = _options.maxTapsPerSecond;
    request.tapHistory = tapHistory(session);
    // Tighter margins and wider searches only when the comfortable ones find nothing.
    request.horizon = _options.horizon;
    request.roomCap = _options.roomCap;
    request.pathRoom = _options.pathRoom;
    std::vector<float> margins = _options.margins;
    if (margins.empty()) margins = {_options.margin, _options.margin * 0.66f, _options.margin * 0.33f, 0.5f};
    Plan best;
    for (float margin : margins) {
        request.margin = margin;
        request.width = margin < margins.front() ? _options.width * 2 : _options.width;
        request.viability = viabilityFor(margin, request);
        Plan p = makePlan(request);
        if (_options.verbose)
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
    _planSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool Autopilot::wantTap(const Session& session) {
    if (session.state() != GAME_STATE_RUNNING || !_started) return false;
    const int age = session.levelAge() + 1;
    const int i = age - _plan.startAge - 1;
    if (i < 0 || i >= static_cast<int>(_plan.taps.size())) return false;
    return _plan.taps[static_cast<std::size_t>(i)] != 0;
}

int Autopilot::nextPlannedTap(int fromAge) const {
    if (!_started) return -1;
    for (int i = std::max(0, fromAge - _plan.startAge - 1); i < static_cast<int>(_plan.taps.size()); ++i)
        if (_plan.taps[static_cast<std::size_t>(i)] != 0) return _plan.startAge + 1 + i;
    return -1;
}

void Autopilot::observe(const Session& session, bool mayReplan) {
    if (session.state() != GAME_STATE_RUNNING) return;
    if (!_started) {
        _started = true;
        replan(session);
        return;
    }
    const int age = session.levelAge();
    const int i = age - _plan.startAge - 1;
    if (i < 0 || i >= static_cast<int>(_plan.states.size())) return;
    const HeroState& expected = _plan.states[static_cast<std::size_t>(i)];
    const HeroState real = realState(session);
    const bool apart = real.y != expected.y || real.x != expected.x || real.v != expected.v || real.score != expected.score ||
                       eatenMask(session) != _plan.masks[static_cast<std::size_t>(i)];
    if (!mayReplan) return;
    if (!apart) {
        // A plan that looked only so far ahead is made again at its end.
        if (_plan.partial && i + 1 == static_cast<int>(_plan.states.size()) && _replans < _options.maxReplans) {
            ++_replans;
            replan(session);
        }
        return;
    }
    if (_options.verbose)
        std::fprintf(stderr,
                     "autopilot: frame %d: the hero is at %.6f v %.6f s %.6f g%d %.4f (plan %.6f v %.6f s %.6f g%d %.4f), %d candies (plan %d)\n",
                     age, real.yPoints(), real.vPoints(), real.scale, real.growing, real.growElapsed, expected.yPoints(),
                     expected.vPoints(), expected.scale, expected.growing, expected.growElapsed, real.score, expected.score);
    if (_replans >= _options.maxReplans) return;
    ++_replans;
    replan(session);
}

}  // namespace sim
