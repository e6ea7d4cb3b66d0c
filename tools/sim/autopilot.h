#pragma once
// The autopilot in the real game: plans from the real state once the run is
// under way, taps as planned, compares the hero with the plan after every
// frame, and plans again from the real state when the two part.

#include <cstdint>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "course.h"
#include "hero.h"
#include "planner.h"
#include "session.h"
#include "viability.h"

namespace sim {

struct AutopilotOptions {
    float margin = 3.0f;
    int width = 100;
    int maxReplans = 40;
    bool verbose = false;
};

class Autopilot {
public:
    Autopilot(const CourseRecord& record, AutopilotOptions options);

    /// Whether to tap in the coming frame (level age session.levelAge() + 1).
    bool wantTap(const Session& session);
    /// After each frame: plans when the run has just got under way, checks the plan.
    void observe(const Session& session);

    bool planned() const { return _plan.found; }
    const Plan& plan() const { return _plan; }
    int replans() const { return _replans; }
    double planSeconds() const { return _planSeconds; }
    /// Why the last planning found nothing, or empty.
    const std::string& diagnosis() const { return _diagnosis; }
    /// The hero's state now, read from the game (and the growth it runs).
    HeroState realState(const Session& session) const;
    std::uint64_t eatenMask(const Session& session) const;

private:
    void replan(const Session& session);
    const Viability* viabilityFor(float margin, int fromAge);

    const CourseRecord& _record;
    AutopilotOptions _options;
    HeroModel _model;
    Plan _plan;
    bool _started = false;
    int _replans = 0;
    double _planSeconds = 0;
    std::string _diagnosis;
    std::vector<std::pair<float, std::unique_ptr<Viability>>> _viability;  // by margin
};

}  // namespace sim
