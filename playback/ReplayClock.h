#pragma once

// Wall time for real-time pacing, in seconds on a monotonic clock; tests drive a fake one.
class ReplayClock {
public:
    virtual ~ReplayClock() = default;
    virtual double Now() = 0;
    // Blocks the caller for about `seconds`; a fake clock just moves on.
    virtual void SleepFor(double seconds) = 0;
};

// The steady clock of the machine.
class SteadyReplayClock : public ReplayClock {
public:
    double Now() override;
    void SleepFor(double seconds) override;
};
