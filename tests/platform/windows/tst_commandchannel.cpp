// The commands on Windows: the real vorlent.exe against the program's end
// of the channel, its exit codes and messages (on the standard streams it
// inherits), and one channel per session.

#include "platform/hotkeys/hotkeycommands.h"
#include "platform/hotkeys/hotkeydispatcher.h"
#include "pressrecorder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace {

// Launches vorlent.exe as a child process and checks that its commands arrive in this one. For
// each test or data row, init installs a fresh dispatcher with a recorder on it; the test opens
// the receiving end with a HotkeyCommandService of its own, runCommand returns the exit code and
// text, and the recorder tells which presses came through.
struct Run
{
    // Stays -1 when the program does not start or finish in time, which no test expects, so a
    // timeout fails the comparison.
    int exitCode = -1;
    QString output;
};

// Runs the command without blocking this thread, whose message loop answers
// the command's window messages.
Run runCommand(const QStringList &arguments)
{
    QProcess command;
    // Messages on standard error then land in the same output as the rest.
    command.setProcessChannelMode(QProcess::MergedChannels);
    command.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vorlent.exe"),
                  arguments);
    if (!command.waitForStarted(30000))
        return {};
    // qWaitFor keeps processing events, where waitForFinished would block the thread that has to
    // answer.
    if (!QTest::qWaitFor([&] { return command.state() == QProcess::NotRunning; }, 30000))
        return {};
    return {command.exitCode(), QString::fromLocal8Bit(command.readAll()).trimmed()};
}

} // namespace

Q_DECLARE_METATYPE(HotkeyAction)
Q_DECLARE_METATYPE(QList<HotkeyAction>)

class TestCommandChannel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        backend = std::make_shared<HotkeyDispatcher>(nullptr, nullptr, HotkeyBindings());
        HotkeyDispatcher::install(backend);
        recorder = std::make_unique<PressRecorder>(*backend);
    }
    void cleanup()
    {
        // The recorder was built on a reference to the dispatcher, so it goes first.
        recorder.reset();
        backend.reset();
    }

    void commandsReachTheRunningProgram_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QList<HotkeyAction>>("expected");
        QTest::newRow("start") << QStringList{"--start"} << QList{HotkeyAction::Start};
        QTest::newRow("several, in order")
            << QStringList{"--switch-team", "--reset", "--nudge-later"}
            << QList{HotkeyAction::SwitchTeam, HotkeyAction::Reset, HotkeyAction::NudgeLater};
    }
    void commandsReachTheRunningProgram()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QList<HotkeyAction>, expected);
        HotkeyCommandService commands;
        // An empty string means success; otherwise start returns the reason.
        QCOMPARE(commands.start(), QString());
        const Run run = runCommand(arguments);
        QCOMPARE(run.output, QString());
        QCOMPARE(run.exitCode, 0);
        // Retried, because the presses may be recorded after the command has exited.
        QTRY_COMPARE(recorder->presses, expected);
    }

    void pausedHotkeysTakeTheCommandAndIgnoreIt()
    {
        HotkeyCommandService commands;
        QCOMPARE(commands.start(), QString());
        backend->setPaused(true);
        QCOMPARE(runCommand({"--start"}).exitCode, 0);
        // A press that must not come cannot be polled for, so a late one gets 100 ms to show up.
        QTest::qWait(100);
        QCOMPARE(recorder->presses, QList<HotkeyAction>());
    }

    void failures_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::newRow("nothing running")
            << false << QStringList{"--start"} << 1 << "vorlent: Vorlent is not running";
        QTest::newRow("unknown option")
            << true << QStringList{"--launch"} << 2 << "vorlent: unknown option '--launch'";
        QTest::newRow("argument") << true << QStringList{"--start", "now"} << 2
                                  << "vorlent: unexpected argument 'now'";
    }
    void failures()
    {
        QFETCH(bool, running);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        HotkeyCommandService commands;
        // Without start the service exists but takes no commands, which gives exit code 1; a bad
        // command line gives 2.
        if (running)
            QCOMPARE(commands.start(), QString());
        const Run run = runCommand(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // Just the first line counts, and trimmed also removes the carriage return of a Windows
        // line ending.
        QCOMPARE(run.output.section(u'\n', 0, 0).trimmed(), output);
        QCOMPARE(recorder->presses, QList<HotkeyAction>());
    }

    void oneChannelPerSession()
    {
        HotkeyCommandService first;
        QCOMPARE(first.start(), QString());
        HotkeyCommandService second;
        // Refused even within one process, and free again as soon as the first holder stops.
        QCOMPARE(second.start(), QStringLiteral("another program takes them"));
        first.stop();
        QCOMPARE(second.start(), QString());
        QCOMPARE(runCommand({"--stop"}).exitCode, 0);
        QTRY_COMPARE(recorder->presses, QList{HotkeyAction::Stop});
    }

private:
    std::shared_ptr<HotkeyDispatcher> backend;
    std::unique_ptr<PressRecorder> recorder;
};

QTEST_GUILESS_MAIN(TestCommandChannel)
#include "tst_commandchannel.moc"
