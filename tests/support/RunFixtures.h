#pragma once

// Recordings made for a test: the hand of the sample turning the object at a pace of the
// test's choosing, so records of different runs and times are told apart in a picture.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

// `records` records `dt` seconds apart from time `t0`; the object turns `turn` degrees a
// second and the fingers follow, so every record draws differently.
inline std::string MakeRecording(int records, double dt, double turn = 40, double t0 = 0) {
    std::string text;
    char line[512];
    for (int k = 0; k < records; ++k) {
        const double t = t0 + k * dt;
        const double a = turn * t;
        std::snprintf(line, sizeof line,
                      "%.9g 0.04 0.082 %.6g %.6g %.6g 61.15 31.55 %.6g 78.22 55.31 0.022 0.02 "
                      "0.0165 0.008 0.03 0.024 0.01 0.04 0.08 0.006\n",
                      t, a, -49.06 + 0.5 * a, 51.55 - 0.3 * a, -37.97 - 0.4 * a);
        text += line;
    }
    return text;
}

// Value 0 of every line as the double its text says, whatever the locale.
inline std::vector<double> TextTimes(const std::string& path) {
    std::ifstream in(path);
    std::vector<double> times;
    for (std::string line; std::getline(in, line);) {
        double t = 0;
        const char* end = line.data() + line.size();
        if (std::from_chars(line.data(), end, t).ec == std::errc()) times.push_back(t);
    }
    return times;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace testing_support
