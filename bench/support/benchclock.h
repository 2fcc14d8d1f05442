#pragma once

#include <chrono>

// All benchmark times are taken on the monotonic clock, which every process
// of the machine shares, so times from different processes compare directly.
using BenchClock = std::chrono::steady_clock;
using TimePoint = BenchClock::time_point;

inline double toMs(BenchClock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}
