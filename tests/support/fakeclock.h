#pragma once

#include "platform/deadlinetimer.h"

#include <QPointer>
#include <chrono>
#include <memory>

// The countdown's clock in a window test: the timer it drives measures its
// deadlines on a clock that only advance() moves on, and advance() lets the
// timer handle the deadlines that came, as its wake-up would. The real
// wake-up never finds a deadline due, since the clock stands still.
class FakeClock
{
public:
    // From now on the timer runs on this clock (another timer may follow,
    // as when the window is loaded afresh; the clock goes on from where it is).
    void drive(DeadlineTimer *timer)
    {
        m_timer = timer;
        timer->setClock([now = m_now] { return *now; });
    }
    DeadlineTimer *timer() const { return m_timer; }

    void advance(std::chrono::nanoseconds by)
    {
        *m_now += by;
        if (m_timer)
            m_timer->handleDeadline();
    }

private:
    // Shared with the timer, which may outlive this object.
    std::shared_ptr<std::chrono::nanoseconds> m_now = std::make_shared<std::chrono::nanoseconds>();
    QPointer<DeadlineTimer> m_timer;
};
