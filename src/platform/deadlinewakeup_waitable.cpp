// Windows: the wait is a high-resolution waitable timer, to the 100 ns unit
// of its due time. A precise QTimer waits in whole milliseconds.

#include "deadlinewakeup.h"

#include <QWinEventNotifier>
#include <algorithm>
#include <windows.h>

using namespace std::chrono;

namespace {

// Windows 10 1803 and later; missing from mingw-w64's headers.
constexpr DWORD HighResolutionTimerFlag = 0x2;

class WaitableTimerWakeup final : public DeadlineWakeup
{
public:
    WaitableTimerWakeup(HANDLE timer, QObject *owner, std::function<void()> wake)
        : m_timer(timer), m_notifier(new QWinEventNotifier(timer, owner))
    {
        // A timer made without a manual reset resets itself as the wait that
        // the notifier ends is satisfied.
        QObject::connect(m_notifier, &QWinEventNotifier::activated, m_notifier, std::move(wake));
    }

    ~WaitableTimerWakeup() override
    {
        delete m_notifier;
        CloseHandle(m_timer);
    }

    void wakeAfter(nanoseconds delay) override
    {
        // A negative due time is relative, in units of 100 ns, rounded up so
        // that the wake-up never comes before the deadline; zero would wait
        // for nothing at all, so wait one unit.
        const auto units = std::max<long long>((delay.count() + 99) / 100, 1);
        LARGE_INTEGER due;
        due.QuadPart = -units;
        SetWaitableTimer(m_timer, &due, 0, nullptr, nullptr, FALSE);
        m_notifier->setEnabled(true);
    }

    void cancel() override { CancelWaitableTimer(m_timer); }

private:
    const HANDLE m_timer;
    QWinEventNotifier *m_notifier;
};

} // namespace

std::unique_ptr<DeadlineWakeup> createDeadlineWakeup(QObject *owner, std::function<void()> wake)
{
    const HANDLE timer =
        CreateWaitableTimerExW(nullptr, nullptr, HighResolutionTimerFlag, TIMER_ALL_ACCESS);
    // Systems before Windows 10 1803 refuse the flag: the portable wake-up
    // still counts, in whole milliseconds.
    if (!timer)
        return createQTimerWakeup(owner, std::move(wake));
    return std::make_unique<WaitableTimerWakeup>(timer, owner, std::move(wake));
}
