#pragma once
// The autopilot in the real game: plans from the real state once the run is
// under way, taps as planned, compares the hero with the plan after every
// frame, and plans again when the two part.
//
// What a plan may know is the autopilot's choice. By default it knows the
// whole course and plans again the moment the hero leaves the line. As a
// model of a person (see player.h) it can be held to what the screen shows,
// to a thumb's pace and to a reaction time:
// - a least interval between taps, which every plan keeps to;
// - a reaction time R: a plan made in frame T starts from the state seen in
//   frame T - R, carried forward by the hero model over the taps made since
//   (a person feels and hears his own taps), and knows what the screen
//   showed in frame T - R; after a slip the old plan goes on for R first;
// - the screen's horizon: a plan looks as far ahead as the screen showed (and
//   on past the last piece it showed), and a piece whose motion is drawn at
//   random is known only once it has been on the screen; when one comes on
//   the screen, a new plan that knows it takes over a reaction time later.
//   The rest of the course, which is the same on every seed, is known by
//   heart: the candies (a plan that stops short heads for the next one) and,
//   beyond the horizon, a guide that holds the fixed course and what most
//   practice courses allow where pieces move at random (see viability.h);
//   over a piece that the screen has shown, the guide is worked out anew.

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

/// Whole frames of at least `ms` milliseconds (a least interval between taps).
int framesAtLeast(double ms);
/// The whole number of frames nearest to `ms` milliseconds.
int framesNear(double ms);

/// How the autopilot plans its line, the same for every command that flies
/// it. The defaults are the autopilot at its best: it knows the whole course,
/// taps at any pace and plans again at once; a model of a person sets his own
/// values over them.
struct PilotOptions {
    float margin = kDefaultMargin;  ///< points kept to anything solid, the first margin tried
    /// The margins tried in turn, widest first; empty: `margin` and narrower ones.
    std::vector<float> margins;
    /// Lines kept per candy count (twice as many at the narrower margins).
    int beam = kDefaultBeam;
    /// Frames each plan looks ahead; 0: as far as the flag (see PlanRequest);
    /// kScreenHorizon: what the screen shows, random pieces once shown.
    int horizon = 0;
    /// At most this many taps within any second, in the plan; 0: no limit.
    int maxTapsPerSecond = 0;
    /// Milliseconds from one tap to the next at least; 0: a tap may come in any frame.
    double minTapIntervalMs = 0;
    /// Milliseconds from seeing something to a new plan (see above); 0: at once.
    double reactionMs = 0;
    float roomCap = kDefaultRoomCap;  ///< see PlanRequest
    bool pathRoom = false;            ///< see PlanRequest
    /// Plans made again after the hero left the line, at most (the rest,
    /// for what the screen shows, come as the course does).
    int maxReplans = 40;

    /// The least interval in whole frames: a tap is never sooner than asked.
    int minTapInterval() const { return framesAtLeast(minTapIntervalMs); }
    int reactionFrames() const { return framesNear(reactionMs); }
    /// The pause after a tap that the guides assume (see tapLockFrames).
    int lockFrames() const;
};

/// The margins that each planning tries in turn.
std::vector<float> marginsTried(const PilotOptions& options);

/// Why a plan was made.
enum class PlanReason {
    START,      ///< the run got under way
    RENEWAL,    ///< a plan that looked only so far ahead ran out
    SLIP,       ///< the hero left the plan's line (a reaction time ago)
    NEW_PIECE,  ///< a random piece came on the screen (a reaction time ago)
};

struct PlanEvent {
    int age = 0;       ///< the frame after which it was made; its taps start in the next
    PlanReason reason = PlanReason::START;
    /// What it answers: the first frame apart from the old plan (SLIP), the
    /// frame in which the new piece came on the screen (NEW_PIECE), else `age`.
    int sawAge = 0;
    int knownAge = kKnowsAll;  ///< the random pieces it knows: those shown up to this frame
    int reach = 0;             ///< the last frame it plans
};

class Autopilot {
public:
    /// `guides`: built beforehand for this course, used when they fit (same
    /// course, same tap lock, same knowledge); the rest are built as needed.
    Autopilot(const CourseRecord& record, PilotOptions options, const SharedGuides* guides = nullptr,
              bool verbose = false);

    /// Whether to tap in the coming frame (level age session.levelAge() + 1).
    bool wantTap(const Session& session);
    /// After each frame: plans when the run has just got under way, checks the
    /// plan, and plans again when it is due (see above), unless `mayReplan` is
    /// false (a tap is on its way that the plan cannot know).
    void observe(const Session& session, bool mayReplan = true);

    bool planned() const { return _plan.found; }
    const Plan& plan() const { return _plan; }
    /// Plans made so far, the first one included; a new number is a new plan.
    int planSerial() const { return static_cast<int>(_events.size()); }
    const std::vector<PlanEvent>& planEvents() const { return _events; }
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
    struct Seen {
        HeroState hero;
        std::uint64_t eaten = 0;
    };
    bool screenKnowledge() const { return _options.horizon == kScreenHorizon; }
    void replan(const Session& session, PlanReason reason, int sawAge);
    const Viability* viabilityFor(float margin, const PlanRequest& request);
    /// The state after frame `age` as a plan made then sees it (see above).
    Seen startingState(const Session& session, int age) const;
    /// The frame in which a random piece first came on the screen since the
    /// last look, up to frame `knownAge`; -1 when none did.
    int newPieceShown(int knownAge);
    /// Whether a random piece shown by `knownAge` is near the hero's column
    /// after frame `fromAge` and by frame `toAge`.
    bool seenPieceAhead(int fromAge, int toAge, int knownAge) const;
    /// Candies near the hero's column after frame `fromAge` and by `toAge`.
    int candiesBetween(int fromAge, int toAge) const;

    const CourseRecord& _record;
    PilotOptions _options;
    const SharedGuides* _guides;
    bool _verbose;
    int _minTapInterval;  ///< frames, from the options
    int _reactionFrames;
    HeroModel _model;
    int _lockFrames = 0;
    bool _sharedGuidesFit = false;
    Plan _plan;
    bool _started = false;
    int _firstAge = 0;
    std::vector<Seen> _seen;           ///< by level age, from the first plan on
    int _slipAge = -1;                 ///< the first frame apart from the plan, not yet acted on
    int _checkedKnown = 0;             ///< shown pieces up to this frame have been checked against the plan
    std::vector<int> _shownAges;       ///< when each random piece came on the screen, ascending
    /// Each random piece: when it came on the screen, and the frames in
    /// which it is near the hero's column.
    struct PieceSpan {
        int shown = 0, firstNear = 0, lastNear = 0;
    };
    std::vector<PieceSpan> _pieceSpans;
    int _replans = 0;
    int _slips = 0;  ///< plans made after the hero left the line
    std::vector<PlanEvent> _events;
    double _planSeconds = 0;
    std::string _diagnosis;
    std::vector<std::pair<float, std::unique_ptr<Viability>>> _viability;  // by margin
};

}  // namespace sim
