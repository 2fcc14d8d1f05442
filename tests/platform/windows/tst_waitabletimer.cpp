// The countdown's wake-up on Windows, a high-resolution waitable timer: it
// wakes once, never before its delay, a new delay replaces the pending one,
// and a cancelled one stays quiet.

#include "platform/deadlinewakeup.h"

#include <QElapsedTimer>
#include <QTest>
#include <windows.h>

using namespace std::chrono;

class TestWaitableTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Where the flag is refused the program falls back to a QTimer; Wine
    // and Windows 10 1803 and later take it.
    void theSystemTakesTheHighResolutionTimer()
    {
        const HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, 0x2, TIMER_ALL_ACCESS);
        QVERIFY(timer);
        CloseHandle(timer);
    }

    void wakesOnceNotBeforeItsDelay_data()
    {
        QTest::addColumn<int>("delayUs");
        QTest::newRow("none") << 0;
        QTest::newRow("1.5 ms") << 1500;
        QTest::newRow("20 ms") << 20000;
        QTest::newRow("250 ms") << 250000;
    }
    void wakesOnceNotBeforeItsDelay()
    {
        QFETCH(int, delayUs);
        QObject owner;
        int wakes = 0;
        qint64 wokeAtNs = 0;
        QElapsedTimer clock;
        const auto wakeup = createDeadlineWakeup(&owner, [&] {
            ++wakes;
            wokeAtNs = clock.nsecsElapsed();
        });
        clock.start();
        wakeup->wakeAfter(microseconds(delayUs));
        QTRY_COMPARE_WITH_TIMEOUT(wakes, 1, 5000);
        QVERIFY2(wokeAtNs >= qint64(delayUs) * 1000, qPrintable(QString::number(wokeAtNs)));
        QTest::qWait(delayUs / 1000 + 100);
        QCOMPARE(wakes, 1);
    }

    void aNewDelayReplacesThePendingOne()
    {
        QObject owner;
        int wakes = 0;
        const auto wakeup = createDeadlineWakeup(&owner, [&] { ++wakes; });
        wakeup->wakeAfter(seconds(60));
        wakeup->wakeAfter(milliseconds(20));
        QTRY_COMPARE_WITH_TIMEOUT(wakes, 1, 5000);
        QTest::qWait(100);
        QCOMPARE(wakes, 1);
    }

    void cancelledStaysQuiet()
    {
        QObject owner;
        int wakes = 0;
        const auto wakeup = createDeadlineWakeup(&owner, [&] { ++wakes; });
        wakeup->wakeAfter(milliseconds(20));
        wakeup->cancel();
        QTest::qWait(200);
        QCOMPARE(wakes, 0);
        // And it can be armed again.
        wakeup->wakeAfter(milliseconds(1));
        QTRY_COMPARE_WITH_TIMEOUT(wakes, 1, 5000);
    }
};

QTEST_GUILESS_MAIN(TestWaitableTimer)
#include "tst_waitabletimer.moc"
