#include "deadlinetimer.h"

using namespace std::chrono;

DeadlineTimer::DeadlineTimer(QObject *parent)
    : QObject(parent), m_timer(this), m_clock([] { return steady_clock::now().time_since_epoch(); })
{
    // The default coarse timer moves a 1 s tick by up to 5 %; the countdown
    // must be exact to the millisecond.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DeadlineTimer::handleDeadline);
}

void DeadlineTimer::setEnabled(bool enabled)
{
    ++m_generation;
    m_enabled = enabled;
    if (!enabled) {
        m_timer.stop();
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
    const nanoseconds remaining = deadline - m_clock();
    // Round up: a timer that fires a fraction early would find nothing due.
    m_timer.start(std::max(ceil<milliseconds>(remaining), milliseconds(0)));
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
