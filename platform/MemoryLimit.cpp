/*
 * Estimates the memory still to be had by reading the process's address-space limit and the
 * kernel's /proc figures, with -1 standing for "unknown" throughout so that a missing source drops
 * out of the minimum.
 */
#include "platform/MemoryLimit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// A "Name:   N kB" line of /proc/meminfo, in bytes; -1 when missing.
long long MeminfoBytes(const char* name) {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (f == nullptr) return -1;
    char line[256];
    long long value = -1;
    const std::size_t length = std::strlen(name);
    while (std::fgets(line, sizeof line, f) != nullptr) {
        // The colon check keeps a name from matching a longer one that starts the same way.
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
            long long kb = 0;
            if (std::sscanf(line + length + 1, "%lld", &kb) == 1) value = kb * 1024;
            break;
        }
    }
    std::fclose(f);
    return value;
}

// The first number in statm is the total virtual size in pages, the quantity RLIMIT_AS limits.
long long AddressSpaceInUse() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return -1;
    long long pages = -1;
    if (std::fscanf(f, "%lld", &pages) != 1) pages = -1;
    std::fclose(f);
    return pages < 0 ? -1 : pages * sysconf(_SC_PAGESIZE);
}
}  // namespace

long long MemoryHeadroomBytes() {
    long long headroom = -1;
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const long long used = AddressSpaceInUse();
        // Clamped so that a used-up limit reads as 0 and is not taken for the unknown -1.
        if (used >= 0) headroom = std::max(0LL, static_cast<long long>(limit.rlim_cur) - used);
    }
    const long long available = MeminfoBytes("MemAvailable");
    const long long swap = MeminfoBytes("SwapFree");
    if (available >= 0) {
        const long long machine = available + std::max(0LL, swap);
        // With 3 GiB left under the limit and 2 GiB available on the machine, the result is 2 GiB.
        headroom = headroom < 0 ? machine : std::min(headroom, machine);
    }
    return headroom;
}
