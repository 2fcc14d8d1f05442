// The real program's commands and desktop shortcuts, end to end: the command
// line on its own; then the program under the test command's X server and
// sound server with a session bus of the test's own, the real portal frontend
// and the tests' GlobalShortcuts back end, driven by `vorlent --switch-team`
// and the like, by the desktop's presses and by calls on the bus; and
// commands sent while the program starts and ends. The cues at the null sink
// tell what it did: its cue files are tones, one pitch per cue.

#include "mainwindowpath.h"
#include "privatebus.h"
#include "programinfo.h"
#include "sinkrecorder.h"
#include "testportal.h"
#include "tonecueprogram.h"
#include "xdriver.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <X11/keysym.h>

namespace {

constexpr double AlliesTeamHz = 440;
constexpr double AxisTeamHz = 660;
constexpr double ExplosionHz = 1000;
constexpr double CueSeconds = 0.4;
constexpr qsizetype CueWindows = 30;
// The enemy's spawn time in the settings: the spawn cue comes this long after
// a team switch.
constexpr int SpawnSeconds = 3;

const QString BusName = QStringLiteral(VORLENT_APP_ID);
// How long the program may take for a step.
constexpr int Patience = 10000;

struct Finished
{
    int exitCode = -1;
    QString out;
    QString err;
    qint64 ms = 0;
};

// Runs the program with arguments to its end (at most timeoutMs).
Finished run(const QString &executable, const QStringList &arguments,
             const QProcessEnvironment &environment, int timeoutMs = 10000)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(executable, arguments);
    Finished finished;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return finished;
    }
    finished.ms = clock.elapsed();
    finished.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    finished.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    finished.err = QString::fromLocal8Bit(process.readAllStandardError());
    return finished;
}

// The program in a folder of its own, with tones for cues and settings in
// which both teams' spawn time is SpawnSeconds.
class ProgramCopy
{
public:
    ProgramCopy(const PrivateBus &bus)
    {
        executable = copyProgramWithToneCues(QStringLiteral(VORLENT_EXECUTABLE), folder.path(),
                                             {{"AlliesTeam.wav", AlliesTeamHz},
                                              {"AxisTeam.wav", AxisTeamHz},
                                              {"BigExplosion.wav", ExplosionHz}},
                                             CueSeconds);
        ready = !executable.isEmpty() &&
                writeSettingsFile(config.path(),
                                  QStringLiteral("[Settings]\nAlliesspw=%1\nAxisspw=%1\n")
                                      .arg(SpawnSeconds)
                                      .toUtf8());
        environment = bus.environment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // A Wayland session with XWayland, as the program sees it: it runs on
        // the X server and, chosen automatically, takes the desktop's
        // shortcuts from the portal beside the X11 keys.
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), runtime.filePath("wayland-0"));
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        environment.remove(QStringLiteral("VORLENT_HOTKEYS"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }

    // Starts it and goes on to the main window as a user would: "Start" on the
    // splash window, "Ok" in the map chooser.
    bool startToMainWindow()
    {
        program.setProcessEnvironment(environment);
        program.start(executable, {});
        if (!program.waitForStarted(Patience) || !user.error().isEmpty())
            return false;
        mainWindow = openMainWindow(user, program.processId(), Patience);
        return mainWindow != XCB_NONE;
    }

    // The first viewable window of the process (this program by default) with
    // this title, waiting for it.
    xcb_window_t window(const QString &title, qint64 pid = 0)
    {
        return waitForWindow(user, QRegularExpression(QRegularExpression::anchoredPattern(title)),
                             pid ? pid : program.processId(), Patience);
    }

    Finished command(const QString &option) { return run(executable, {option}, environment); }

    // File > "Exit" in the main window.
    void chooseExit()
    {
        user.focus(mainWindow);
        user.chord({XK_Control_L, XK_z});
    }

    bool exit()
    {
        chooseExit();
        return program.waitForFinished(Patience) && program.exitCode() == 0;
    }

    QTemporaryDir folder, config, runtime;
    QString executable;
    QProcessEnvironment environment;
    QProcess program;
    XDriver user;
    xcb_window_t mainWindow = XCB_NONE;
    bool ready = false;
};

} // namespace

class TestE2eCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "needs the test command's X server");
        QVERIFY2(qEnvironmentVariableIsSet("VORLENT_TEST_SINK"),
                 "needs the test command's sound server and its null sink");
        QVERIFY(QFile::exists(QStringLiteral(VORLENT_EXECUTABLE)));
        QVERIFY2(QFile::exists(TestPortal::FrontendProgram), "needs xdg-desktop-portal");
    }

    void helpListsEveryCommand();
    void commandLineAlone_data();
    void commandLineAlone();
    void startNeedsTheProgramBesideIt();
    void commandsAndDesktopDriveTheProgram();
    void commandsWhileStartingAndEnding();
};

void TestE2eCommands::helpListsEveryCommand()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    const Finished help = run(QStringLiteral(VORLENT_EXECUTABLE), {"--help"}, environment);
    QCOMPARE(help.exitCode, 0);
    QCOMPARE(help.err, QString());
    for (const char *option :
         {"--start ", "--stop ", "--reset ", "--switch-team ", "--next-map ", "--toggle-hotkeys ",
          "--nudge-later ", "--nudge-earlier ", "--toggle-overlay ", "--help ", "--version "})
        QVERIFY2(help.out.contains(QLatin1String(option)), option);
}

void TestE2eCommands::commandLineAlone_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("busReachable");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString usage =
        QStringLiteral("Usage: vorlent [--start | --stop | --reset | --switch-team | --next-map | "
                       "--toggle-hotkeys | --nudge-later | --nudge-earlier | --toggle-overlay | "
                       "--help | --version]\n");
    QTest::newRow("version") << QStringList{"--version"} << true << 0
                             << QStringLiteral("Vorlent " VORLENT_VERSION "\n") << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << true << 2 << QString()
                                    << "vorlent: unknown option '--bogus'\n" + usage;
    QTest::newRow("unknown after a command")
        << QStringList{"--start", "-x"} << true << 2 << QString()
        << "vorlent: unknown option '-x'\n" + usage;
    QTest::newRow("stray argument") << QStringList{"start"} << true << 2 << QString()
                                    << "vorlent: unexpected argument 'start'\n" + usage;
    QTest::newRow("nobody running") << QStringList{"--start"} << true << 1 << QString()
                                    << QStringLiteral("vorlent: Vorlent is not running\n");
    QTest::newRow("no session bus")
        << QStringList{"--next-map"} << false << 1 << QString() << QString();
}

void TestE2eCommands::commandLineAlone()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, busReachable);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // A bus on which the program could be D-Bus-activated: a command must
    // never start it.
    PrivateBus bus;
    QVERIFY2(bus.error().isEmpty(), qPrintable(bus.error()));
    QTemporaryDir folder;
    const QString started = folder.filePath(QStringLiteral("started"));
    QFile service(bus.serviceFolder() + QStringLiteral("/%1.service").arg(BusName));
    QVERIFY(service.open(QIODevice::WriteOnly));
    service.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=/usr/bin/touch %2\n")
                      .arg(BusName, started)
                      .toUtf8());
    service.close();
    QProcessEnvironment environment = bus.environment();
    if (!busReachable)
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           "unix:path=" + folder.filePath(QStringLiteral("nobus")));
    // Nothing here needs the display: a command never connects to it.
    environment.remove(QStringLiteral("DISPLAY"));

    const Finished finished = run(QStringLiteral(VORLENT_EXECUTABLE), arguments, environment);
    QCOMPARE(finished.exitCode, exitCode);
    QCOMPARE(finished.out, out);
    if (err.isEmpty())
        QCOMPARE(finished.err.count(u'\n'), exitCode == 0 ? 0 : 1);
    else
        QCOMPARE(finished.err, err);
    QTest::qWait(200);
    QVERIFY(!QFile::exists(started));
}

// A command without the program beside it, as in a broken installation: one
// line that names the missing program, and code 1.
void TestE2eCommands::startNeedsTheProgramBesideIt()
{
    QTemporaryDir folder;
    const QString command = folder.filePath(QStringLiteral("vorlent"));
    QVERIFY(QFile::copy(QStringLiteral(VORLENT_EXECUTABLE), command));
    const Finished finished = run(command, {}, QProcessEnvironment::systemEnvironment());
    QCOMPARE(finished.exitCode, 1);
    const QString missing = QDir(QFileInfo(folder.path()).canonicalFilePath())
                                .filePath(QStringLiteral(VORLENT_GUI_EXECUTABLE));
    QVERIFY2(finished.err.startsWith("vorlent: cannot start " + missing + ": "),
             qPrintable(finished.err));
    QCOMPARE(finished.err.count(u'\n'), 1);
}

void TestE2eCommands::commandsAndDesktopDriveTheProgram()
{
    PrivateBus bus;
    QVERIFY2(bus.error().isEmpty(), qPrintable(bus.error()));
    TestPortal portal(bus);
    QVERIFY2(portal.startBackend() && portal.startFrontend(), qPrintable(portal.error()));
    ProgramCopy vorlent(bus);
    QVERIFY(vorlent.ready);
    SinkRecorder recorder(qEnvironmentVariable("VORLENT_TEST_SINK"));
    const QString error = recorder.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QVERIFY(vorlent.startToMainWindow());
    QVERIFY(bus.waitForOwner(BusName));
    const QString owner = bus.ownerOf(BusName);
    QVERIFY(QTest::qWaitFor([&] { return !portal.calls().filter(u"BindShortcuts"_qs).isEmpty(); },
                            Patience));

    // A second instance is refused by the guard and leaves the name alone.
    QProcess second;
    second.setProcessEnvironment(vorlent.environment);
    second.start(vorlent.executable, {});
    const xcb_window_t box =
        vorlent.window(QStringLiteral("Error Vorlent - Already running"), second.processId());
    QVERIFY(box != XCB_NONE);
    vorlent.user.focus(box);
    vorlent.user.tapKey(XK_Return);
    QVERIFY(second.waitForFinished(Patience));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(bus.ownerOf(BusName), owner);

    // A command: no team yet, so Allies, announced; the countdown runs and
    // the spawn cue comes after the Axis spawn time.
    QVERIFY2(recorder.waitForQuiet(), "the test sink does not fall silent");
    qsizetype from = recorder.position();
    Finished finished = vorlent.command(QStringLiteral("--switch-team"));
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(finished.err, QString());
    QVERIFY2(heardTone(recorder, from, AlliesTeamHz, CueWindows, Patience),
             "no team cue after --switch-team");
    QVERIFY2(heardTone(recorder, from, ExplosionHz, CueWindows, (SpawnSeconds + 3) * 1000),
             "the countdown did not run after --switch-team");

    // The desktop's shortcut: to Axis, and the countdown starts anew.
    QVERIFY2(recorder.waitForQuiet(), "the cues do not end");
    from = recorder.position();
    QVERIFY(portal.press(QStringLiteral("switch-team")) != 0);
    QVERIFY2(heardTone(recorder, from, AxisTeamHz, CueWindows, Patience),
             "no team cue after the desktop's press");
    QCOMPARE(toneWindows(recorder.samplesFrom(from), AlliesTeamHz).count(true), 0);
    QVERIFY2(heardTone(recorder, from, ExplosionHz, CueWindows, (SpawnSeconds + 3) * 1000),
             "the countdown did not run after the desktop's press");

    // One physical press that reaches the program both ways, as the X11 key
    // (the game in front) and as the desktop's shortcut, acts once: back to
    // Allies, and no second switch to Axis.
    QVERIFY2(recorder.waitForQuiet(), "the cues do not end");
    vorlent.user.takeFocus();
    from = recorder.position();
    vorlent.user.tapKey(XK_KP_Divide);
    QVERIFY(portal.press(QStringLiteral("switch-team")) != 0);
    QVERIFY2(heardTone(recorder, from, AlliesTeamHz, CueWindows, Patience),
             "no team cue after the press");
    QTest::qWait(1000);
    QCOMPARE(toneWindows(recorder.samplesFrom(from), AxisTeamHz).count(true), 0);

    // Stop, on the bus as a desktop tool would call it: no spawn cue follows.
    QVERIFY2(recorder.waitForQuiet(), "the cues do not end");
    QDBusConnection connection = bus.connection();
    const QDBusMessage stopped = connection.call(QDBusMessage::createMethodCall(
        BusName, "/org/vorlent/Vorlent", "org.vorlent.Vorlent.Hotkeys", "Stop"));
    QCOMPARE(stopped.type(), QDBusMessage::ReplyMessage);
    from = recorder.position();
    QTest::qWait((SpawnSeconds + 1) * 1000);
    QCOMPARE(toneWindows(recorder.samplesFrom(from), ExplosionHz).count(true), 0);

    // Nothing but the actions is there.
    const QDBusMessage introspection = connection.call(QDBusMessage::createMethodCall(
        BusName, "/org/vorlent/Vorlent", "org.freedesktop.DBus.Introspectable", "Introspect"));
    const QString xml = introspection.arguments().value(0).toString();
    QStringList methods;
    for (qsizetype at = xml.indexOf(u"<method name=\""); at >= 0;
         at = xml.indexOf(u"<method name=\"", at + 1))
        methods.append(xml.mid(at + 14, xml.indexOf(u'"', at + 14) - at - 14));
    QCOMPARE(methods
                 .filter(QRegularExpression("^(Start|Stop|Reset|SwitchTeam|NextMap|"
                                            "ToggleHotkeys|NudgeLater|NudgeEarlier|"
                                            "ToggleOverlay)$"))
                 .size(),
             9);
    QVERIFY2(xml.count(u"<interface name=\"org.vorlent") == 1, qPrintable(xml));
    QVERIFY2(!xml.contains(u"<property"), qPrintable(xml));
    const QDBusMessage unknown = connection.call(QDBusMessage::createMethodCall(
        BusName, "/org/vorlent/Vorlent", "org.vorlent.Vorlent.Hotkeys", "Quit"));
    QCOMPARE(unknown.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
    const QDBusMessage withArgument =
        connection.call(QDBusMessage::createMethodCall(BusName, "/org/vorlent/Vorlent",
                                                       "org.vorlent.Vorlent.Hotkeys", "Start")
                        << QStringLiteral("now"));
    QCOMPARE(withArgument.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));

    QVERIFY(vorlent.program.state() == QProcess::Running);
    QVERIFY(vorlent.exit());
    QVERIFY(bus.waitForOwner(BusName, false));
    // The portal and the bus served, so the program said nothing of them (its
    // folder lacks pictures and most cue files, which it does mention).
    const QString said = QString::fromLocal8Bit(vorlent.program.readAllStandardError());
    for (const char *topic :
         {"hotkeys", "vorlent --", "portal", "session bus", "invalid type", "QDBus"})
        QVERIFY2(!said.contains(QLatin1String(topic), Qt::CaseInsensitive), qPrintable(said));
    QVERIFY2(!portal.frontendLog().contains(u"CRITICAL"), qPrintable(portal.frontendLog()));
}

void TestE2eCommands::commandsWhileStartingAndEnding()
{
    PrivateBus bus;
    QVERIFY2(bus.error().isEmpty(), qPrintable(bus.error()));
    ProgramCopy vorlent(bus);
    QVERIFY(vorlent.ready);
    const QStringList options{"--reset", "--stop", "--next-map"};

    // Commands in flight all the time, from before the program runs until
    // after it has ended: each is taken (0) or refused (1) cleanly, and none
    // waits long.
    QList<QProcess *> commands;
    QStringList faults;
    QSet<int> codes;
    int sent = 0;
    QTimer sender;
    sender.callOnTimeout([&] {
        auto *command = new QProcess(this);
        command->setProcessEnvironment(vorlent.environment);
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        connect(command, &QProcess::finished, command,
                [&, command, clock](int code, QProcess::ExitStatus status) {
                    codes.insert(code);
                    if (status != QProcess::NormalExit || (code != 0 && code != 1) ||
                        clock->elapsed() > 6000) {
                        faults.append(
                            QStringLiteral("code %1 after %2 ms: %3")
                                .arg(code)
                                .arg(clock->elapsed())
                                .arg(QString::fromLocal8Bit(command->readAllStandardError())));
                    }
                });
        command->start(vorlent.executable, {options.at(sent++ % options.size())});
        commands.append(command);
    });
    sender.start(40);
    QTest::qWait(200);
    QVERIFY(vorlent.startToMainWindow());
    QTest::qWait(300);
    // File > "Exit", with the event loop (and the commands) going on meanwhile.
    vorlent.chooseExit();
    QVERIFY(
        QTest::qWaitFor([&] { return vorlent.program.state() == QProcess::NotRunning; }, Patience));
    QCOMPARE(vorlent.program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(vorlent.program.exitCode(), 0);
    QTest::qWait(300);
    sender.stop();
    for (QProcess *command : std::as_const(commands))
        QVERIFY(command->state() == QProcess::NotRunning || command->waitForFinished(8000));
    QCoreApplication::processEvents();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QCOMPARE(codes, QSet<int>({0, 1}));
    qDeleteAll(commands);
}

QTEST_GUILESS_MAIN(TestE2eCommands)
#include "tst_e2e_commands.moc"
