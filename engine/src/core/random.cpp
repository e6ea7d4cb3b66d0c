#include "engine/random.h"

namespace engine {

std::mt19937& Random::engine() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

void Random::seed(std::uint32_t seed) { engine().seed(seed); }

int Random::intInclusive(int lo, int hi) {
    if (hi <= lo) return lo;
    std::uniform_int_distribution<int> distribution(lo, hi);
    return distribution(engine());
}

}  // namespace engine
