/*
 * Reads the resident size now from /proc, or -1 if that fails, and the peak from getrusage.
 */
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

// Memory figures of this process, in KiB.

inline long CurrentRssKiB() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    if (read != 2) return -1;
    // statm counts pages: 1000 pages of 4096 bytes give 4000 KiB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

inline long PeakRssKiB() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
