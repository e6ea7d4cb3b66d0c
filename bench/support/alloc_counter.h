#pragma once
// Heap allocations made by this process: every global operator new, and the
// C heap (malloc, calloc, realloc) that the libraries under the engine use.
// Defined in bench/alloc_counter.cpp, which replaces those functions for the
// benchmark program.

#include <cstdint>

namespace bench {

struct AllocCounts {
    std::uint64_t cxx = 0;  ///< operator new (all forms)
    std::uint64_t c = 0;    ///< malloc, calloc, realloc that did not come from operator new
};

AllocCounts allocCounts();

/// While set, every allocation calls `trap()` (a place for a debugger breakpoint).
void trapNextAllocation(bool on);
void trap();

}  // namespace bench
