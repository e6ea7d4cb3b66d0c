#pragma once
// A model of a person who plays the autopilot's line with one thumb. He
// knows where every tap of his plan should go, but each tap lands off its
// planned frame by a Gaussian error of his timing, drawn for the tap when the
// plan that asks for it is made, early or late. A tap is a whole press and
// release of the thumb, so two taps are at least a least interval apart: a
// tap that would come sooner (an early one, most often) waits until the
// interval is over, and none comes before the plan that asks for it. What he
// knows and when he plans again is the autopilot's part (see autopilot.h:
// the screen, the reaction time); a tap on its way cannot be called back, so
// a new plan waits until it has landed.

#include <cstdint>
#include <random>
#include <vector>

namespace sim {

class Autopilot;
class Session;

class TimingPlayer {
public:
    /// `jitterMs`: the standard deviation of his timing; `minTapInterval`:
    /// frames from one tap to the next at least (0: any); `maxTapsPerSecond`:
    /// no more taps than this within any second (0: no limit); `seed`: his own
    /// random stream, apart from the game's.
    TimingPlayer(double jitterMs, int minTapInterval, int maxTapsPerSecond, std::uint32_t seed);

    /// Whether he taps in the coming frame, following the pilot's plan.
    bool wantTap(const Session& session, const Autopilot& pilot);
    /// False while a tap is on its way: the plan is made again after it lands.
    bool mayReplan() const { return !_onItsWay; }

    /// Taps that came later than their error says, because the least interval
    /// (or the tap limit) was not yet over, or the plan that asked for them was
    /// too young; and of those, the ones whose error was early.
    int tapsHeld() const { return _held; }
    int earlyTapsHeld() const { return _earlyHeld; }

    /// A Gaussian error in whole frames, drawn from the stream (for tests of the stream).
    int drawError();

private:
    struct Tap {
        int planned = 0;   ///< the frame the plan gives it
        int wanted = 0;    ///< planned + his error
        int intended = 0;  ///< the same, but no earlier than the plan's first frame
    };
    std::mt19937 _random;
    double _sigmaFrames;
    int _minInterval;
    int _maxPerSecond;
    int _planSerial = 0;      ///< the plan that `_taps` comes from
    std::vector<Tap> _taps;   ///< its taps still to come, in order
    std::size_t _next = 0;
    bool _onItsWay = false;
    int _held = 0, _earlyHeld = 0;
};

/// The first frame in which one more tap keeps to `maxPerSecond` taps within
/// any 60 frames and to `minInterval` frames after the last, after taps in the
/// frames `tapAges` (ascending); 0: any frame.
int earliestTap(const std::vector<int>& tapAges, int maxPerSecond, int minInterval = 0);

/// The most taps that fall within any 60 frames of `tapAges` (ascending).
int mostTapsInASecond(const std::vector<int>& tapAges);
/// The fewest frames between two taps of `tapAges` (ascending); 0 for fewer than two.
int closestTaps(const std::vector<int>& tapAges);

}  // namespace sim
