#pragma once

#include <cmath>

// Where a time axis counts from: zero, or the first record's time. Epoch seconds such as
// 1700000000 leave no room in a tick label for the seconds that matter.
enum class TimeOrigin {
    kAuto,   // the first record's time when it is kLargeTime or more away from zero
    kFirst,  // the first record's time
    kZero,
};

inline constexpr double kLargeTime = 1e6;  // about eleven and a half days

// The time the axis counts from for a recording whose first record is at firstTime.
inline double TimeAxisOrigin(TimeOrigin origin, double firstTime) {
    if (!std::isfinite(firstTime)) return 0;
    switch (origin) {
        case TimeOrigin::kFirst:
            return firstTime;
        case TimeOrigin::kZero:
            return 0;
        case TimeOrigin::kAuto:
            break;
    }
    return std::abs(firstTime) >= kLargeTime ? firstTime : 0;
}
