#pragma once

#include <QObject>

#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>

class QSocketNotifier;
class QTimer;

// The countdown's 1000 ms timer. Its ticks follow fixed deadlines: the n-th
// tick after a (re)start is due exactly n seconds after it, never n seconds
// plus the lateness that earlier ticks piled up. When the event loop was held
// up past one or more deadlines, the next firing reports every tick that fell
// due, so the count can catch up at once.
//
// On Linux it waits on a timerfd, to the nanosecond: a QTimer's wait is
// rounded up to whole milliseconds, twice over with the glib event loop, which
// made every tick up to 2 ms late. Elsewhere it falls back to a precise QTimer.
// While disabled nothing is armed at all: no wake-ups.
class DeadlineTimer : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::nanoseconds()>;
    static constexpr std::chrono::milliseconds Interval{1000};

    explicit DeadlineTimer(QObject *parent = nullptr);
    ~DeadlineTimer() override;

    bool isEnabled() const { return m_enabled; }
    // Enabling starts a full interval from now, also when already enabled.
    void setEnabled(bool enabled);
    // Starts a full interval from now if enabled; nothing when disabled.
    void restartPhase();

    // The monotonic clock the deadlines are measured on. Tests install a fake
    // one and call handleDeadline() themselves.
    void setClock(Clock clock);
    void handleDeadline();

Q_SIGNALS:
    // dueTicks is 1 for a tick on time, more when earlier ones were held up.
    void timeout(int dueTicks);

private:
    void arm();
    void wakeAfter(std::chrono::nanoseconds delay);
    void stopWaking();

    int m_timerFd = -1;
    QSocketNotifier *m_timerFdNotifier = nullptr;
    QTimer *m_fallbackTimer = nullptr; // where there is no timerfd
    Clock m_clock;
    bool m_enabled = false;
    std::chrono::nanoseconds m_phaseStart{};
    qint64 m_ticksReported = 0;
    quint64 m_generation = 0; // changes at every (re)start and stop
};
