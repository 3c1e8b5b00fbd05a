#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>

// The C library's own allocator, under the names glibc keeps for it.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* __libc_memalign(std::size_t, std::size_t);

namespace {
// The rasteriser's threads and Qt's event reader allocate too, beside the main thread.
std::atomic<bool> g_counting = false;
std::atomic<long> g_allocations = 0;

inline void Count() {
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

// These take the place of malloc and friends for the whole process (the program's symbols come
// first), so operator new and every shared library are counted too.
extern "C" void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
    Count();
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t size) {
    Count();
    return __libc_realloc(p, size);
}
extern "C" void* memalign(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    Count();
    *out = __libc_memalign(alignment, size);
    return *out ? 0 : 12;
}

void StartCountingAllocations() {
    g_allocations.store(0);
    g_counting.store(true);
}

long StopCountingAllocations() {
    g_counting.store(false);
    return g_allocations.load();
}
