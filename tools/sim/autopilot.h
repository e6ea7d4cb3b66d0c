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
    /// The margins tried in turn, widest first; empty: `margin` and narrower ones.
    std::vector<float> margins;
    /// Frames each plan looks ahead; 0: as far as the flag (see PlanRequest).
    int horizon = 0;
    float roomCap = 40.0f;  ///< see PlanRequest
    bool pathRoom = false;  ///< see PlanRequest
    /// At most this many taps within any second, in the plan; 0: no limit.
    int maxTapsPerSecond = 0;
    bool verbose = false;
};

class Autopilot {
public:
    Autopilot(const CourseRecord& record, AutopilotOptions options);

    /// Whether to tap in the coming frame (level age session.levelAge() + 1).
    bool wantTap(const Session& session);
    /// After each frame: plans when the run has just got under way, checks the
    /// plan, and plans again from the real state when the two have parted,
    /// unless `mayReplan` is false (a tap is on its way that the plan cannot know).
    void observe(const Session& session, bool mayReplan = true);
    /// The level age of the first planned tap in frame `fromAge` or later, or -1.
    int nextPlannedTap(int fromAge) const;

    bool planned() const { return _plan.found; }
    const Plan& plan() const { return _plan; }
    int replans() const { return _replans; }
    double planSeconds() const { return _planSeconds; }
    /// Why the last planning found nothing, or empty.
    const std::string& diagnosis() const { return _diagnosis; }
    /// The hero's state now, read from the game (and the growth it runs).
    HeroState realState(const Session& session) const;
    std::uint64_t eatenMask(const Session& session) const;
    /// The taps delivered before the coming frame, as the planner counts them.
    static std::uint64_t tapHistory(const Session& session);

private:
    void replan(const Session& session);
    const Viability* viabilityFor(float margin, const PlanRequest& request);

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
