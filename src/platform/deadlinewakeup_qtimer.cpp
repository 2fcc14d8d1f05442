/*
 * Implements the wake-up with a single-shot QTimer, restarted for each wait.
 */
#include "deadlinewakeup.h"

#include <QTimer>
#include <algorithm>

using namespace std::chrono;

namespace {

class QTimerWakeup final : public DeadlineWakeup
{
public:
    QTimerWakeup(QObject *owner, std::function<void()> wake) : m_timer(new QTimer(owner))
    {
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(wake));
    }

    // Deleting the timer also takes it off its owner's list of children; this object must
    // therefore go before the owner deletes them.
    ~QTimerWakeup() override { delete m_timer; }

    // Rounded up: a timer that fires a fraction early would find nothing due.
    void wakeAfter(nanoseconds delay) override
    {
        // A wait of 0.2 ms becomes 1 ms, and an overdue deadline's negative delay becomes 0.
        m_timer->start(ceil<milliseconds>(std::max(delay, nanoseconds(0))));
    }
    void cancel() override { m_timer->stop(); }

private:
    QTimer *m_timer;
};

} // namespace

std::unique_ptr<DeadlineWakeup> createQTimerWakeup(QObject *owner, std::function<void()> wake)
{
    return std::make_unique<QTimerWakeup>(owner, std::move(wake));
}
