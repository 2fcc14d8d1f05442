// The real program under the test command's X server and sound server: another
// X client drives it through the splash window and the map chooser, then takes
// the keyboard focus, as the game would, and types the rotation and team keys.
// The settings file on disk and the sound server's null sink tell what the
// program did.
//
// The program runs from a folder of its own whose cues are pure tones, one
// pitch per cue, so the recording tells which cue was played.
#include "mainwindowpath.h"
#include "sinkrecorder.h"
#include "temporarysettings.h"
#include "tonecueprogram.h"
#include "xdriver.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <X11/keysym.h>

namespace {

constexpr double BatteryHz = 1000;
constexpr double AlliesTeamHz = 440;
// Each cue lasts 0.4 s: forty windows of 10 ms, some of which the monitor
// may show cut or shifted.
constexpr double CueSeconds = 0.4;
constexpr qsizetype CueWindows = 30;
// How long the program may take for a step.
constexpr int Patience = 10000;

} // namespace

class TestE2eHotkeyCues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "needs the test command's X server");
        QVERIFY2(qEnvironmentVariableIsSet("VORLENT_TEST_SINK"),
                 "needs the test command's sound server and its null sink");
        QVERIFY(QFile::exists(QStringLiteral(VORLENT_EXECUTABLE)));
    }

    void keysActInTheRealProgram()
    {
        QTemporaryDir folder, config, runtime;
        const QString executable = copyProgramWithToneCues(
            QStringLiteral(VORLENT_EXECUTABLE), folder.path(),
            {{"Battery.wav", BatteryHz}, {"AlliesTeam.wav", AlliesTeamHz}}, CueSeconds);
        QVERIFY(!executable.isEmpty());

        SinkRecorder recorder(qEnvironmentVariable("VORLENT_TEST_SINK"));
        const QString error = recorder.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(executable, {});
        QVERIFY(program.waitForStarted(Patience));
        // The game: another client, which drives the program and then takes
        // the keyboard focus.
        XDriver game;
        QVERIFY2(game.error().isEmpty(), qPrintable(game.error()));
        // "Start" on the splash window, "Ok" in the chooser, which stays
        // loaded, hidden.
        const xcb_window_t main = openMainWindow(game, program.processId(), Patience);
        QVERIFY(main != XCB_NONE);

        game.takeFocus();
        QVERIFY(game.hasFocus());
        const QString settingsFile = config.filePath(QStringLiteral("Vorlent/Vorlent.conf"));

        // The rotation key: the first map of the Standard rotation.
        QVERIFY2(recorder.waitForQuiet(), "the test sink does not fall silent");
        qsizetype from = recorder.position();
        game.tapKey(XK_KP_Multiply);
        QVERIFY(QTest::qWaitFor(
            [&] { return settingsOnDisk(settingsFile).value(QStringLiteral("ccheck")) == u"2"; },
            Patience));
        const QMap<QString, QString> stored = settingsOnDisk(settingsFile);
        QCOMPARE(stored.value(QStringLiteral("Alliesspw")), QStringLiteral("20"));
        QCOMPARE(stored.value(QStringLiteral("Axisspw")), QStringLiteral("30"));
        QVERIFY2(heardTone(recorder, from, BatteryHz, CueWindows, Patience),
                 "the rotation key's cue did not reach the sink");
        QCOMPARE(toneWindows(recorder.samplesFrom(from), AlliesTeamHz).count(true), 0);

        // The team key: Allies, announced.
        QVERIFY2(recorder.waitForQuiet(), "the rotation key's cue does not end");
        from = recorder.position();
        game.tapKey(XK_KP_Divide);
        QVERIFY2(heardTone(recorder, from, AlliesTeamHz, CueWindows, Patience),
                 "the team key's cue did not reach the sink");
        QCOMPARE(toneWindows(recorder.samplesFrom(from), BatteryHz).count(true), 0);

        // The keys went to the game; the program never took the focus.
        QVERIFY(game.hasFocus());
        QVERIFY(program.state() == QProcess::Running);

        // File > "Exit" ends the program.
        game.focus(main);
        game.chord({XK_Control_L, XK_z});
        QVERIFY(program.waitForFinished(Patience));
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestE2eHotkeyCues)
#include "tst_e2e_hotkeycues.moc"
