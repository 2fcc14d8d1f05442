#pragma once

#include <chrono>
#include <functional>
#include <memory>

class QObject;

// Wakes the event loop once after a delay, as precisely as the platform
// allows; the deadline timer's only platform part. The build picks one back
// end: a timerfd on Linux, a precise QTimer elsewhere.
class DeadlineWakeup
{
public:
    virtual ~DeadlineWakeup() = default;
    // Replaces any wake-up still pending.
    virtual void wakeAfter(std::chrono::nanoseconds delay) = 0;
    virtual void cancel() = 0;
};

// The back end of the build. The objects it makes are children of owner, so a
// window that owns the timer silences them with its other children when it
// goes.
std::unique_ptr<DeadlineWakeup> createDeadlineWakeup(QObject *owner, std::function<void()> wake);

// The portable wake-up, a precise QTimer rounded up to whole milliseconds, in
// every build: the back end of platforms without a finer timer, and the
// fallback of the others.
std::unique_ptr<DeadlineWakeup> createQTimerWakeup(QObject *owner, std::function<void()> wake);
