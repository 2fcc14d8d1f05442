#pragma once

#include "countdown/ticktimer.h"

#include <chrono>
#include <functional>
#include <memory>

class DeadlineWakeup;

// The countdown's 1000 ms timer. Its ticks follow fixed deadlines: the n-th
// tick after a (re)start is due exactly n seconds after it, never n seconds
// plus the lateness that earlier ticks piled up. When the event loop was held
// up past one or more deadlines, the next firing reports every tick that fell
// due, so the count can catch up at once. While disabled nothing is armed at
// all: no wake-ups.
class DeadlineTimer : public TickTimer
{
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::nanoseconds()>;
    static constexpr std::chrono::milliseconds Interval{1000};

    explicit DeadlineTimer(QObject *parent = nullptr);
    ~DeadlineTimer() override;

    bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override;
    void restartPhase() override;

    // The monotonic clock the deadlines are measured on. Tests install a fake
    // one and call handleDeadline() themselves.
    void setClock(Clock clock);
    void handleDeadline();

private:
    void arm();

    std::unique_ptr<DeadlineWakeup> m_wakeup;
    Clock m_clock;
    bool m_enabled = false;
    std::chrono::nanoseconds m_phaseStart{};
    qint64 m_ticksReported = 0;
    quint64 m_generation = 0; // changes at every (re)start and stop
};
