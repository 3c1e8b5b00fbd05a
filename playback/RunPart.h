#pragma once

#include <string>

// One of K equal parts of a run, so that K jobs side by side (cores, hosts, a job array) cover
// the run once each without the caller working out any ranges. Part `index` of `count`, both
// from 1, takes items floor((I - 1) N / K) + 1 to floor(I N / K) of N: the parts adjoin, none
// overlaps, their sizes differ by at most one, and N < K leaves some parts empty.
struct RunPart {
    long long index = 1;
    long long count = 1;
};

// The items of a part, both included, 1-based; empty when first > last.
struct PartSpan {
    long long first = 1;
    long long last = 0;
    bool Empty() const { return first > last; }
    long long Size() const { return Empty() ? 0 : last - first + 1; }
};

// The part of `total` items; part must be valid (1 <= index <= count).
PartSpan SpanOfPart(const RunPart& part, long long total);

// "I/K" with whole numbers 1 <= I <= K. Returns what was expected when the text is not that,
// empty when *out was set.
std::string ParseRunPart(const std::string& text, RunPart* out);
