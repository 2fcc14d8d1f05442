#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTest>

// For tests that drive the real program from outside, as a user would.

inline constexpr int DriverTimeoutMs = 10000;

// Runs xdotool and returns what it printed; a search that finds nothing
// prints nothing.
inline QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(DriverTimeoutMs))
        qFatal("xdotool %s did not finish", qPrintable(arguments.join(u' ')));
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

// Polls every 50 ms until the condition holds or the time is up.
template <class Condition> bool waitUntil(Condition condition, int ms = DriverTimeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(50);
    }
    return true;
}
