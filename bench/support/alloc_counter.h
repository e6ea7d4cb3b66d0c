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

/// The most heap that operator new held at once since the last
/// resetHeapPeak(), above what it held then, in bytes (the blocks' usable
/// sizes, as the allocator hands them out). Zero under the sanitizers.
void resetHeapPeak();
std::uint64_t heapPeakAbove();

/// While set, every allocation calls `trap()` (a place for a debugger breakpoint).
void trapNextAllocation(bool on);
void trap();

}  // namespace bench
