/*
 * Reads the monotonic clock in seconds and sleeps, returning at once for zero, negative or NaN
 * waits.
 */
#include "playback/ReplayClock.h"

#include <chrono>
#include <thread>

double SteadyReplayClock::Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SteadyReplayClock::SleepFor(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
