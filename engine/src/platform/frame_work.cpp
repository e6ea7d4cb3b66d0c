/*
 * Summarises the recorded frame times from a sorted copy, so the order a wrapped ring leaves them
 * in does not matter.
 */
#include "frame_work.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace engine::platform {

std::string FrameWork::report() {
    const int n = _count < kKept ? _count : kKept;
    std::vector<double> sorted(_ms, _ms + n);
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double v : sorted) sum += v;
    char text[160];
    // The p95 index rounds down: 100 frames give 99 * 0.95 = 94.05, so sorted[94]; no frames give
    // zeros.
    std::snprintf(text, sizeof text, "{\"frames\": %d, \"mean_ms\": %.4f, \"p95_ms\": %.4f, \"max_ms\": %.4f}", n,
                  n ? sum / n : 0.0, n ? sorted[static_cast<std::size_t>((n - 1) * 0.95)] : 0.0, n ? sorted.back() : 0.0);
    _count = 0;
    return text;
}

}  // namespace engine::platform
