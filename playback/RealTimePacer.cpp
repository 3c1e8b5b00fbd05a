/*
 * Maps wall time to record time along a line from the last anchor, and measures the rate achieved
 * from a ring of shown samples.
 */
#include "playback/RealTimePacer.h"

void RealTimePacer::SetRate(double rate) {
    // Zero, negative and NaN rates are ignored, because WaitFor divides by rate_.
    if (rate > 0) rate_ = rate;
}

void RealTimePacer::Anchor(double recordTime) {
    anchorTime_ = recordTime;
    anchorWall_ = clock_.Now();
    first_ = 0;
    count_ = 0;
    Shown(recordTime);
}

double RealTimePacer::TargetTime() const {
    // Anchored at 10 with rate 2, the target after 3 wall seconds is 16.
    return anchorTime_ + rate_ * (clock_.Now() - anchorWall_);
}

double RealTimePacer::WaitFor(double recordTime) const {
    const double wait = (recordTime - TargetTime()) / rate_;
    return wait > 0 ? wait : 0;
}

void RealTimePacer::Shown(double recordTime) {
    const double now = clock_.Now();
    // Samples older than the window go, but one before it stays so the span covers it.
    while (count_ > 1 && now - samples_[(first_ + 1) % kSamples].wall >= kWindowSeconds) {
        first_ = (first_ + 1) % kSamples;
        --count_;
    }
    // A full ring gives up its oldest sample to make room.
    if (count_ == kSamples) {
        first_ = (first_ + 1) % kSamples;
        --count_;
    }
    samples_[(first_ + count_) % kSamples] = {now, recordTime};
    ++count_;
}

std::optional<double> RealTimePacer::MeasuredRate() const {
    if (count_ < 2) return std::nullopt;
    const Sample& oldest = samples_[first_];
    const Sample& newest = samples_[(first_ + count_ - 1) % kSamples];
    const double span = newest.wall - oldest.wall;
    if (span < kMinSpanSeconds) return std::nullopt;
    return (newest.time - oldest.time) / span;
}
