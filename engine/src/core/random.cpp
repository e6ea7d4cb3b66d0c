#include "engine/random.h"

namespace engine {

std::mt19937& Random::engine() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

void Random::seed(std::uint32_t seed) { engine().seed(seed); }

int Random::intInclusive(int lo, int hi) {
    if (hi <= lo) return lo;
    // The raw engine is fixed bit for bit by the language, its distributions are
    // not (libstdc++ and libc++ map the same draws to different values), so the
    // range is mapped here: the top of the 2^32 draws that would favour the low
    // values is thrown away and drawn again. One seed lays out one course on every
    // platform and C++ library.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    const std::uint64_t draws = std::uint64_t{1} << 32;
    const std::uint64_t limit = draws - draws % span;
    std::uint64_t raw;
    do {
        raw = engine()();
    } while (raw >= limit);
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(raw % span));
}

}  // namespace engine
