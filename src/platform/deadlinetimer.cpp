/*
 * Runs a cycle of arming one wake-up, counting the whole intervals since the phase began,
 * reporting the new ones and arming again. Deadlines are computed from the phase start, so
 * lateness does not add up.
 */
#include "deadlinetimer.h"

#include "platform/deadlinewakeup.h"

#include <algorithm>
#include <climits>

using namespace std::chrono;

DeadlineTimer::DeadlineTimer(QObject *parent)
    : TickTimer(parent), m_wakeup(createDeadlineWakeup(this, [this] { handleDeadline(); })),
      m_clock([] { return steady_clock::now().time_since_epoch(); })
{}

DeadlineTimer::~DeadlineTimer() = default;

void DeadlineTimer::setEnabled(bool enabled)
{
    // Tells handleDeadline that a handler has stopped or restarted the timer during its signal.
    ++m_generation;
    m_enabled = enabled;
    if (!enabled) {
        m_wakeup->cancel();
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
    m_wakeup->wakeAfter(deadline - m_clock());
}

void DeadlineTimer::handleDeadline()
{
    if (!m_enabled)
        return;
    // The division drops the fraction: 3.2 s into the phase with 1 tick reported, 3 - 1 = 2 ticks
    // are due.
    const qint64 due = (m_clock() - m_phaseStart) / Interval - m_ticksReported;
    // Woken before the deadline: wait again for the same one.
    if (due <= 0) {
        arm();
        return;
    }
    // Counted before the signal, because a handler that restarts the timer resets this count to 0.
    m_ticksReported += due;
    const quint64 generation = m_generation;
    Q_EMIT timeout(int(std::min<qint64>(due, INT_MAX)));
    // The handler may have stopped or restarted the timer; it is armed then.
    if (m_enabled && generation == m_generation)
        arm();
}
