// Counts heap allocations. The replaced operator new takes its memory from
// glibc directly so that one C++ allocation counts once; malloc and friends
// are interposed for the C libraries (Box2D, SDL) and counted on their own.

#include <atomic>
#include <cstdlib>
#include <new>

#include <malloc.h>

#include "support/alloc_counter.h"

// The sanitizers bring their own allocator: there the counts stay at zero.
#if defined(__SANITIZE_ADDRESS__)
namespace bench {
// The same five functions as in the other branch, so callers build unchanged; trapNextAllocation()
// ignores its flag here.
AllocCounts allocCounts() { return AllocCounts{}; }
void resetHeapPeak() {}
std::uint64_t heapPeakAbove() { return 0; }
void trapNextAllocation(bool) {}
void trap() {}
}  // namespace bench
#else

extern "C" {
// glibc's own entry points, declared by hand since its public headers leave them out. Through
// plain malloc(), operator new would count twice and the malloc below would call itself.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

// Constant initializers make these ready before any dynamic one runs, so allocations made before
// main() count too.
std::atomic<std::uint64_t> g_cxx{0};
std::atomic<std::uint64_t> g_c{0};
std::atomic<bool> g_trap{false};
// What operator new holds now, and the most it held since the last reset.
std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

// Books a block at its usable size, which can exceed the size asked for; release() subtracts the
// same measure. fetch_add returns the old total, hence the second addition: 1000 bytes live plus a
// 64-byte block gives 1064.
void held(void* p) {
    const auto now = g_live.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed) +
                     static_cast<std::int64_t>(malloc_usable_size(p));
    // A failed exchange reloads peak with the current value, so the loop ends once now is stored
    // or another thread has stored at least as much.
    for (auto peak = g_peak.load(std::memory_order_relaxed);
         now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed);) {
    }
}

void release(void* p) {
    // The size has to be read before the free, while the block is still valid. Null, legal for
    // delete, leaves the count alone.
    if (p) g_live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    __libc_free(p);
}

void* allocate(std::size_t size) {
    // Counted before the memory is requested, so a failed attempt counts too.
    g_cxx.fetch_add(1, std::memory_order_relaxed);
    if (g_trap.load(std::memory_order_relaxed)) bench::trap();
    // operator new may not return null for zero bytes, so one byte is requested instead.
    void* p = __libc_malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    held(p);
    return p;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    g_cxx.fetch_add(1, std::memory_order_relaxed);
    if (g_trap.load(std::memory_order_relaxed)) bench::trap();
    void* p = __libc_memalign(static_cast<std::size_t>(alignment), size ? size : 1);
    if (!p) throw std::bad_alloc();
    held(p);
    return p;
}

std::int64_t g_peakBase = 0;

}  // namespace

namespace bench {

AllocCounts allocCounts() {
    return AllocCounts{g_cxx.load(std::memory_order_relaxed), g_c.load(std::memory_order_relaxed)};
}

void trapNextAllocation(bool on) { g_trap.store(on, std::memory_order_relaxed); }

void resetHeapPeak() {
    // The live total becomes both base and starting peak. If 1000 bytes are live here, rise to
    // 1500 and drop to 1200, heapPeakAbove() gives 500.
    g_peakBase = g_live.load(std::memory_order_relaxed);
    g_peak.store(g_peakBase, std::memory_order_relaxed);
}

std::uint64_t heapPeakAbove() {
    const std::int64_t above = g_peak.load(std::memory_order_relaxed) - g_peakBase;
    return above > 0 ? static_cast<std::uint64_t>(above) : 0;
}

// Kept out of line and visible: `break bench::trap` in gdb.
__attribute__((noinline)) void trap() { asm volatile(""); }

}  // namespace bench

extern "C" {
// free() is not replaced: these blocks come from glibc's heap, so its own free() takes them. They
// stay out of the live and peak figures.
void* malloc(std::size_t size) {
    g_c.fetch_add(1, std::memory_order_relaxed);
    if (g_trap.load(std::memory_order_relaxed)) bench::trap();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    g_c.fetch_add(1, std::memory_order_relaxed);
    if (g_trap.load(std::memory_order_relaxed)) bench::trap();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size) {
    g_c.fetch_add(1, std::memory_order_relaxed);
    if (g_trap.load(std::memory_order_relaxed)) bench::trap();
    return __libc_realloc(pointer, size);
}
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// allocate() reports failure by throwing, which must not leave a noexcept function, so the nothrow
// forms turn it into null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

// The delete forms can drop their size and alignment arguments: the allocator knows the block's
// size, and __libc_free also takes blocks from __libc_memalign.
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }

#endif  // __SANITIZE_ADDRESS__
