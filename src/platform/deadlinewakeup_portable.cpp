// Platforms without a finer timer wait on a precise QTimer.

#include "deadlinewakeup.h"

std::unique_ptr<DeadlineWakeup> createDeadlineWakeup(QObject *owner, std::function<void()> wake)
{
    return createQTimerWakeup(owner, std::move(wake));
}
