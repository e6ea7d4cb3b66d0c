#pragma once
// How long the program worked in each of the last frames: the figure a
// benchmark wants of a page (the browser's own work is not in it), asked
// through a probe.

#include <string>

namespace engine::platform {

class FrameWork {
public:
    static constexpr int kKept = 1024;
    /// One frame's work, in milliseconds.
    void add(double ms) { _ms[_count++ % kKept] = ms; }
    /// The frames since the last report (the last kKept of them) as JSON:
    /// {"frames", "mean_ms", "p95_ms", "max_ms"}; starts counting afresh.
    std::string report();

private:
    double _ms[kKept] = {};
    int _count = 0;  // since the last report
};

}  // namespace engine::platform
