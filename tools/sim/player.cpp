#include "player.h"

#include <algorithm>
#include <cmath>

#include "autopilot.h"
#include "scenes/BaseLevelScene.h"
#include "session.h"

namespace sim {

namespace {
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

TimingPlayer::TimingPlayer(double jitterMs, int maxTapsPerSecond, std::uint32_t seed)
    : _random(seed), _sigmaFrames(jitterMs / kFrameMs), _maxPerSecond(maxTapsPerSecond) {}

int TimingPlayer::drawError() {
    // Box and Muller on the generator's own 32-bit words (the standard
    // library's distributions differ from one library to the next).
    const double u1 = (static_cast<double>(_random()) + 1.0) / 4294967296.0;  // (0, 1]
    const double u2 = static_cast<double>(_random()) / 4294967296.0;          // [0, 1)
    const double z = std::sqrt(-2.0 * std::log(u1)) * std::cos(kTwoPi * u2);
    return static_cast<int>(std::lround(z * _sigmaFrames));
}

bool TimingPlayer::wantTap(const Session& session, const Autopilot& pilot) {
    if (session.state() != GAME_STATE_RUNNING) return false;
    const int now = session.levelAge() + 1;  // the frame about to run
    const int earliest = earliestTap(session.tapAges(), _maxPerSecond);
    if (_pending) {
        if (now < std::max(_pending, earliest)) return false;
        _pending = 0;
        _haveError = false;
        return true;
    }
    const int planned = pilot.nextPlannedTap(now);
    if (planned < 0) return false;
    // The error belongs to his next tap, whichever frame the plan gives it.
    if (!_haveError) {
        _error = drawError();
        _haveError = true;
    }
    const int intended = planned + _error;
    // He starts the tap at the planned frame, or earlier when it comes early.
    if (now < std::min(planned, intended)) return false;
    const int lands = std::max({intended, now, earliest});
    if (lands == now) {
        _haveError = false;
        return true;
    }
    _pending = lands;
    return false;
}

int earliestTap(const std::vector<int>& tapAges, int maxPerSecond) {
    if (maxPerSecond <= 0 || static_cast<int>(tapAges.size()) < maxPerSecond) return 0;
    return tapAges[tapAges.size() - static_cast<std::size_t>(maxPerSecond)] + 60;
}

int mostTapsInASecond(const std::vector<int>& tapAges) {
    int most = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < tapAges.size(); ++i) {
        while (tapAges[i] - tapAges[first] >= 60) ++first;
        most = std::max(most, static_cast<int>(i - first + 1));
    }
    return most;
}

}  // namespace sim
