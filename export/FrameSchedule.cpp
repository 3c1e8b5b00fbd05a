/*
 * Works out which frames show which record, either one frame per fixed step of records or frames
 * at a steady rate in time. ByRecords and ByTime set the mode, which later calls tell apart by
 * m_fps being above zero. In time mode LastFrameBefore turns a time into a frame number, and
 * FramesShowing subtracts the frames already given out.
 */
#include "export/FrameSchedule.h"

#include <algorithm>
#include <cmath>

double TimeTolerance(double t) {
    return 1e-6 * std::max(1.0, std::fabs(t));
}

FrameSchedule FrameSchedule::ByRecords(long long every) {
    FrameSchedule s;
    s.m_every = std::max(1LL, every);
    return s;
}

FrameSchedule FrameSchedule::ByTime(double fps, double firstTime, std::optional<double> lastTime) {
    FrameSchedule s;
    s.m_fps = fps;
    s.m_firstTime = firstTime;
    s.m_lastFrame = kMaxFrames;
    if (lastTime) {
        // The frames at or before the last time: those before a time a hair later.
        const double after = *lastTime + 2 * TimeTolerance(*lastTime);
        // With first time 0, last time 1 and 50 fps, the margin left after LastFrameBefore takes
        // off its own tolerance makes frame 51, exactly at 1, count.
        s.m_lastFrame = std::max(1LL, s.LastFrameBefore(after));
    }
    return s;
}

double FrameSchedule::FrameTime(long long n) const {
    return m_firstTime + static_cast<double>(n - 1) / m_fps;
}

long long FrameSchedule::LastFrameBefore(double t) const {
    const double reached = t - TimeTolerance(t);
    // The negated test also sends a NaN time to 0.
    if (!(reached > m_firstTime)) return 0;
    const double estimate = std::floor((reached - m_firstTime) * m_fps) + 1;
    // Compared as a double first, because casting a value too large for long long is undefined.
    if (!(estimate < static_cast<double>(kMaxFrames))) return kMaxFrames;
    // The estimate, put right where rounding made it one off.
    long long n = static_cast<long long>(estimate);
    while (n > 0 && !(FrameTime(n) < reached)) --n;
    while (n < kMaxFrames && FrameTime(n + 1) < reached) ++n;
    return n;
}

long long FrameSchedule::FramesShowing(long long record, long long nextFrame,
                                       std::optional<double> nextTime) const {
    if (!IsByTime()) return (record - 1) % m_every == 0 ? 1 : 0;
    const long long last =
        nextTime ? std::min(m_lastFrame, LastFrameBefore(*nextTime)) : m_lastFrame;
    // Zero when the next record arrives before the next frame is due, so this record is skipped.
    return std::max(0LL, last - nextFrame + 1);
}

long long FrameSchedule::TotalFrames(long long records) const {
    if (records <= 0) return 0;
    if (IsByTime()) return m_lastFrame;
    // Rounds up: 7 records with every = 3 give frames for records 1, 4 and 7.
    return (records - 1) / m_every + 1;
}

double VideoFrameRate(long long records, double firstTime, double lastTime, long long every,
                      double fps) {
    if (fps > 0) return fps;
    if (records < 2 || !(lastTime > firstTime)) return 30.0;
    return static_cast<double>(records - 1) / (lastTime - firstTime) /
           static_cast<double>(std::max(1LL, every));
}
