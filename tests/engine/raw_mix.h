#pragma once
// A recorded mix (SDL's disk audio driver: raw 32-bit floats) in figures:
// how many samples, how many clipped (at or beyond full scale), the peak.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <string>

namespace testmix {

struct MixFigures {
    std::size_t samples = 0;
    long clipped = 0;
    float peak = 0.0f;
};

inline MixFigures readRawMix(const std::string& path) {
    MixFigures f;
    std::ifstream in(path, std::ios::binary);
    float sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
        ++f.samples;
        f.clipped += std::fabs(sample) >= 1.0f;
        f.peak = std::max(f.peak, std::fabs(sample));
    }
    return f;
}

}  // namespace testmix
