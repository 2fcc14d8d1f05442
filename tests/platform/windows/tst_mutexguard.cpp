// The instance guard on Windows, a named mutex of the session: the first
// guard of a name passes and the next is refused while it lives; the name is
// free again once its holder has gone, also when the holder was killed.
// Started with --hold <name>, this program is that holder.

#include "platform/mutexguard.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QUuid>
#include <cstdio>
#include <cstring>
#include <windows.h>

namespace {

QString uniqueName()
{
    return QStringLiteral("Local\\vorlent-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

class TestMutexGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theProgramsMutexIsPerSession()
    {
        QCOMPARE(instanceMutexName(), QStringLiteral("Local\\org.vorlent.Vorlent"));
    }

    void secondGuardIsRefusedWhileTheFirstLives()
    {
        const QString name = uniqueName();
        auto first = std::make_unique<MutexGuard>(name);
        QVERIFY(!first->anotherInstanceRunning());
        // Asking again in the same process changes nothing.
        QVERIFY(!first->anotherInstanceRunning());
        MutexGuard second(name);
        QVERIFY(second.anotherInstanceRunning());
        first.reset();
        MutexGuard third(name);
        QVERIFY(!third.anotherInstanceRunning());
    }

    void aKilledHolderLeavesNothingBehind()
    {
        const QString name = uniqueName();
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), name});
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("held"));
        QVERIFY(MutexGuard(name).anotherInstanceRunning());
        holder.kill();
        QVERIFY(holder.waitForFinished(30000));
        QVERIFY(!MutexGuard(name).anotherInstanceRunning());
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0) {
        MutexGuard guard(QString::fromLocal8Bit(argv[2]));
        if (guard.anotherInstanceRunning())
            return 1;
        std::puts("held");
        std::fflush(stdout);
        Sleep(INFINITE);
    }
    QCoreApplication app(argc, argv);
    TestMutexGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mutexguard.moc"
