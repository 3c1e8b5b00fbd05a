#pragma once

#include <algorithm>
#include <vector>

// The middle of the repetitions' figures (the mean of the two middle ones for an even count;
// 0 for none), steadier on a shared machine than their mean.
inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
