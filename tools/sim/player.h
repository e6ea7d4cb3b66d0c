#pragma once
// A model of a person who plays the autopilot's line: he knows where every
// tap should go, but each of his taps lands off its planned frame by a
// Gaussian error of his timing, and he can tap only so fast. He sees where a
// slip has put the hero and plans again from there, once the slipped tap has
// landed (a tap on its way cannot be called back).

#include <cstdint>
#include <random>
#include <vector>

namespace sim {

class Autopilot;
class Session;

class TimingPlayer {
public:
    /// `jitterMs`: the standard deviation of his timing; `maxTapsPerSecond`: no
    /// more taps than this within any second (0: no limit); `seed`: his own
    /// random stream, apart from the game's.
    TimingPlayer(double jitterMs, int maxTapsPerSecond, std::uint32_t seed);

    /// Whether he taps in the coming frame, following the pilot's plan.
    bool wantTap(const Session& session, const Autopilot& pilot);
    /// False while a tap is on its way: the plan is made again after it lands.
    bool mayReplan() const { return _pending == 0; }

    /// A Gaussian error in whole frames, drawn from the stream (for tests of the stream).
    int drawError();

private:
    std::mt19937 _random;
    double _sigmaFrames;
    int _maxPerSecond;
    int _error = 0;
    bool _haveError = false;
    int _pending = 0;  ///< the frame in which a tap already under way lands; 0: none
};

/// The first frame in which one more tap keeps to `maxPerSecond` taps within
/// any 60 frames, after taps in the frames `tapAges` (ascending); 0: any frame.
int earliestTap(const std::vector<int>& tapAges, int maxPerSecond);

/// The most taps that fall within any 60 frames of `tapAges` (ascending).
int mostTapsInASecond(const std::vector<int>& tapAges);

}  // namespace sim
