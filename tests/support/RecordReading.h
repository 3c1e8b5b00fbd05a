#pragma once

// Records of a data file as the player reads them, to hold what the program shows against.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "playback/SimFrame.h"

namespace testing_support {

// Bit for bit: -0 is not 0, and a NaN equals the same NaN.
inline bool Same(const SimFrame& a, const SimFrame& b) {
    return std::memcmp(a.value, b.value, sizeof a.value) == 0;
}

// Every record up to the first read that converts nothing; none when the file cannot be opened.
inline std::vector<SimFrame> ReadAll(const char* path) {
    std::vector<SimFrame> records;
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) return records;
    SimFrame frame = {};
    while (ReadSimRecord(f, frame) > 0) records.push_back(frame);
    std::fclose(f);
    return records;
}

// The first number of every line as a double, for a file of one record a line: the times as
// the text says them, found without the program's reader.
inline std::vector<double> TimesOfLines(const char* path) {
    std::vector<double> times;
    std::ifstream in(path);
    std::string line, first;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        if (words >> first) times.push_back(std::strtod(first.c_str(), nullptr));
    }
    return times;
}

// The values after each of the first `reads` reads of the file from its start; [0] is all zero.
inline std::vector<SimFrame> ReadInOrder(const char* path, long long reads) {
    FILE* f = std::fopen(path, "r");
    SimFrame state = {};
    std::vector<SimFrame> states{state};
    states.reserve(static_cast<std::size_t>(reads) + 1);
    for (long long r = 0; r < reads; ++r) {
        if (f != nullptr) (void)ReadSimRecord(f, state);
        states.push_back(state);
    }
    if (f != nullptr) std::fclose(f);
    return states;
}

}  // namespace testing_support
