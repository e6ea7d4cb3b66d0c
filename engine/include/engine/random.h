#pragma once
// The process-wide random engine. The game never seeds it; tests and tools may.

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static std::mt19937& engine();
    static void seed(std::uint32_t seed);
    /// Uniform from lo to hi, both included (lo > hi gives lo).
    static int intInclusive(int lo, int hi);
};

}  // namespace engine
