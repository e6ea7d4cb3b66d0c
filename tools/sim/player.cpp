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

TimingPlayer::TimingPlayer(double jitterMs, int minTapInterval, int maxTapsPerSecond, std::uint32_t seed)
    : _random(seed), _sigmaFrames(jitterMs / kFrameMs), _minInterval(minTapInterval), _maxPerSecond(maxTapsPerSecond) {}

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
    if (pilot.planSerial() != _planSerial) {
        // A new plan: his timing of each of its taps, drawn in order. The
        // plan is made once no tap is on its way, so the old plan's taps
        // still to come were never started and go with it.
        _planSerial = pilot.planSerial();
        _taps.clear();
        _next = 0;
        const Plan& plan = pilot.plan();
        for (std::size_t i = 0; i < plan.taps.size(); ++i) {
            if (!plan.taps[i]) continue;
            Tap t;
            t.planned = plan.startAge + 1 + static_cast<int>(i);
            t.wanted = t.planned + drawError();
            t.intended = std::max(t.wanted, plan.startAge + 1);
            _taps.push_back(t);
        }
    }
    _onItsWay = false;
    if (_next >= _taps.size()) return false;
    const Tap& t = _taps[_next];
    // He starts the tap at the planned frame, or earlier when it comes early;
    // from then on it is on its way.
    if (now < std::min(t.planned, t.intended)) return false;
    const int earliest = earliestTap(session.tapAges(), _maxPerSecond, _minInterval);
    if (now < std::max(t.intended, earliest)) {
        _onItsWay = true;
        return false;
    }
    if (now > t.wanted) {
        ++_held;
        if (t.wanted < t.planned) ++_earlyHeld;
    }
    ++_next;
    return true;
}

int earliestTap(const std::vector<int>& tapAges, int maxPerSecond, int minInterval) {
    int earliest = 0;
    if (minInterval > 0 && !tapAges.empty()) earliest = tapAges.back() + minInterval;
    if (maxPerSecond > 0 && static_cast<int>(tapAges.size()) >= maxPerSecond)
        earliest = std::max(earliest, tapAges[tapAges.size() - static_cast<std::size_t>(maxPerSecond)] + 60);
    return earliest;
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

int closestTaps(const std::vector<int>& tapAges) {
    int closest = 0;
    for (std::size_t i = 1; i < tapAges.size(); ++i)
        if (closest == 0 || tapAges[i] - tapAges[i - 1] < closest) closest = tapAges[i] - tapAges[i - 1];
    return closest;
}

}  // namespace sim
