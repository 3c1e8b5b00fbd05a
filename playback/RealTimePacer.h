#pragma once

#include <array>
#include <optional>

#include "playback/ReplayClock.h"

// Real-time pacing: the simulated time a frame should show, from the record playing went on
// from, the rate and the wall time since; and the rate a viewer actually saw.
class RealTimePacer {
public:
    explicit RealTimePacer(ReplayClock& clock) : clock_(clock) {}

    // Simulated seconds per wall second, > 0.
    void SetRate(double rate);

    // Playing goes on from a record of this time (start, a seek, the loop's wrap): it is due
    // now, the rest follow at the rate. Forgets the measured rate.
    void Anchor(double recordTime);
    // The latest time a record may have to be shown now.
    double TargetTime() const;
    // Wall seconds until a record of this time is due; 0 when it is.
    double WaitFor(double recordTime) const;
    // A record of this time is due now: after a wait of WaitFor it is, whatever the rounding
    // of the wall clock's seconds.
    bool Due(double recordTime) const { return WaitFor(recordTime) <= kDueSlack; }

    // A record of this time is shown now.
    void Shown(double recordTime);
    // Simulated seconds per wall second over about the last second of shown records; empty
    // until a quarter of a second has been seen.
    std::optional<double> MeasuredRate() const;

private:
    struct Sample {
        double wall;
        double time;
    };
    static constexpr double kDueSlack = 1e-6;
    static constexpr int kSamples = 256;
    static constexpr double kWindowSeconds = 1.0;
    static constexpr double kMinSpanSeconds = 0.25;

    ReplayClock& clock_;
    double rate_ = 1.0;
    double anchorTime_ = 0;
    double anchorWall_ = 0;
    // The last shown records, oldest first from first_, without allocating per frame.
    std::array<Sample, kSamples> samples_{};
    int first_ = 0;
    int count_ = 0;
};
