// Linux: the wait is a timerfd, to the nanosecond. A QTimer's wait is rounded
// up to whole milliseconds, twice over with the glib event loop, which made
// every tick up to 2 ms late.

#include "deadlinewakeup.h"

#include <QSocketNotifier>
#include <algorithm>
#include <sys/timerfd.h>
#include <unistd.h>

using namespace std::chrono;

namespace {

class TimerFdWakeup final : public DeadlineWakeup
{
public:
    TimerFdWakeup(int fd, QObject *owner, std::function<void()> wake)
        : m_fd(fd), m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, owner))
    {
        QObject::connect(
            m_notifier, &QSocketNotifier::activated, m_notifier, [this, wake = std::move(wake)] {
                quint64 expirations = 0;
                if (::read(m_fd, &expirations, sizeof expirations) == sizeof expirations)
                    wake();
            });
    }

    ~TimerFdWakeup() override
    {
        delete m_notifier;
        ::close(m_fd);
    }

    void wakeAfter(nanoseconds delay) override
    {
        // A zero time would disarm the timerfd: wait at least a nanosecond.
        delay = std::max(delay, nanoseconds(1));
        itimerspec wake{};
        wake.it_value.tv_sec = time_t(duration_cast<seconds>(delay).count());
        wake.it_value.tv_nsec = long((delay % seconds(1)).count());
        timerfd_settime(m_fd, 0, &wake, nullptr);
    }

    void cancel() override
    {
        const itimerspec disarmed{};
        timerfd_settime(m_fd, 0, &disarmed, nullptr);
    }

private:
    const int m_fd;
    QSocketNotifier *m_notifier;
};

} // namespace

std::unique_ptr<DeadlineWakeup> createDeadlineWakeup(QObject *owner, std::function<void()> wake)
{
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    // Out of descriptors: the portable wake-up still counts, a little late.
    if (fd < 0)
        return createQTimerWakeup(owner, std::move(wake));
    return std::make_unique<TimerFdWakeup>(fd, owner, std::move(wake));
}
