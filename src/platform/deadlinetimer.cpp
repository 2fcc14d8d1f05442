#include "deadlinetimer.h"

#include <QSocketNotifier>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>
#endif

using namespace std::chrono;

DeadlineTimer::DeadlineTimer(QObject *parent)
    : QObject(parent), m_clock([] { return steady_clock::now().time_since_epoch(); })
{
#ifdef Q_OS_LINUX
    m_timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_timerFd >= 0) {
        m_timerFdNotifier = new QSocketNotifier(m_timerFd, QSocketNotifier::Read, this);
        connect(m_timerFdNotifier, &QSocketNotifier::activated, this, [this] {
            quint64 expirations = 0;
            if (::read(m_timerFd, &expirations, sizeof expirations) == sizeof expirations)
                handleDeadline();
        });
        return;
    }
#endif
    m_fallbackTimer = new QTimer(this);
    m_fallbackTimer->setTimerType(Qt::PreciseTimer);
    m_fallbackTimer->setSingleShot(true);
    connect(m_fallbackTimer, &QTimer::timeout, this, &DeadlineTimer::handleDeadline);
}

DeadlineTimer::~DeadlineTimer()
{
#ifdef Q_OS_LINUX
    if (m_timerFd >= 0) {
        delete m_timerFdNotifier;
        ::close(m_timerFd);
    }
#endif
}

void DeadlineTimer::setEnabled(bool enabled)
{
    ++m_generation;
    m_enabled = enabled;
    if (!enabled) {
        stopWaking();
        return;
    }
    m_phaseStart = m_clock();
    m_ticksReported = 0;
    arm();
}

void DeadlineTimer::restartPhase()
{
    if (m_enabled)
        setEnabled(true);
}

void DeadlineTimer::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void DeadlineTimer::arm()
{
    const nanoseconds deadline = m_phaseStart + (m_ticksReported + 1) * Interval;
    wakeAfter(deadline - m_clock());
}

void DeadlineTimer::wakeAfter(nanoseconds delay)
{
    // A zero time would disarm the timerfd: wait at least a nanosecond.
    delay = std::max(delay, nanoseconds(1));
#ifdef Q_OS_LINUX
    if (m_timerFd >= 0) {
        itimerspec wake{};
        wake.it_value.tv_sec = time_t(duration_cast<seconds>(delay).count());
        wake.it_value.tv_nsec = long((delay % seconds(1)).count());
        timerfd_settime(m_timerFd, 0, &wake, nullptr);
        return;
    }
#endif
    // Rounded up: a timer that fires a fraction early would find nothing due.
    m_fallbackTimer->start(ceil<milliseconds>(delay));
}

void DeadlineTimer::stopWaking()
{
#ifdef Q_OS_LINUX
    if (m_timerFd >= 0) {
        const itimerspec disarmed{};
        timerfd_settime(m_timerFd, 0, &disarmed, nullptr);
        return;
    }
#endif
    m_fallbackTimer->stop();
}

void DeadlineTimer::handleDeadline()
{
    if (!m_enabled)
        return;
    const qint64 due = (m_clock() - m_phaseStart) / Interval - m_ticksReported;
    if (due <= 0) {
        arm();
        return;
    }
    m_ticksReported += due;
    const quint64 generation = m_generation;
    Q_EMIT timeout(int(std::min<qint64>(due, INT_MAX)));
    // The handler may have stopped or restarted the timer; it is armed then.
    if (m_enabled && generation == m_generation)
        arm();
}
