#pragma once

#include <optional>

// Which frames of an export show which record. Records are taken in file order, and frames are
// numbered from 1 over the whole run, whatever part of it one export writes, so that exports of
// adjoining ranges join to the export of the whole.
//   By records: frame n shows record 1 + (n - 1) × every.
//   By time: frame n stands at t(n) = first time + (n - 1) / fps and shows the last record
//   reached by then (the record whose successor's time is later than t(n)); the run ends with
//   the last frame at or before the last record's time.
class FrameSchedule {
public:
    static FrameSchedule ByRecords(long long every);
    // lastTime must be later than firstTime; without it the run has no end (for working out
    // the frames of records while the last time is not yet known).
    static FrameSchedule ByTime(double fps, double firstTime, std::optional<double> lastTime);
    // More frames than any export makes.
    static constexpr long long kMaxFrames = 1000000000000LL;

    bool IsByTime() const { return m_fps > 0; }
    // Frames from nextFrame on that show `record`, given the time of the record after it (none
    // for the last record). nextFrame is the frame after those of the records before.
    long long FramesShowing(long long record, long long nextFrame,
                            std::optional<double> nextTime) const;
    // Frames of the whole run of `records` records.
    long long TotalFrames(long long records) const;
    // By time: the last frame number.
    long long LastFrame() const { return m_lastFrame; }

private:
    FrameSchedule() = default;
    double FrameTime(long long n) const;
    // The last frame before time t (0 for none), at most kMaxFrames.
    long long LastFrameBefore(double t) const;

    long long m_every = 1;
    double m_fps = 0;
    double m_firstTime = 0;
    long long m_lastFrame = 0;  // by time: the last frame number
};

// The rate a video plays the frames at, in frames per second: fps when given; otherwise the
// recording's own pace (records per simulated second between the first and the last record)
// over `every`, or 30 when the time does not increase.
double VideoFrameRate(long long records, double firstTime, double lastTime, long long every,
                      double fps);

// Frame times and record times meet within this many seconds: value 0 is single precision, so
// 0.05 is read as a little more than the 0.01 + 2 × 0.02 an export at 50 frames a second asks.
double TimeTolerance(double t);
