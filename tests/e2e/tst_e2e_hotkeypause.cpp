// The real program under the test command's X server and sound server, with
// keys of its settings file for the pause of the hotkeys and the nudges:
// another X client grabs the keyboard, as a full-screen game does, and types
// them. The sound server's null sink tells what the program did and when.
//
// The program runs from a folder of its own whose cues are pure tones, one
// pitch per cue, so the recording tells which cue was played; the other cues
// are missing there, and silent.
#include "mainwindowpath.h"
#include "sinkrecorder.h"
#include "tonecueprogram.h"
#include "xdriver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <X11/keysym.h>
#include <optional>

namespace {

constexpr double AlliesTeamHz = 440;
constexpr double BigExplosionHz = 1000;
constexpr double HotkeysOffHz = 620;
constexpr double HotkeysOnHz = 1500;
constexpr double CueSeconds = 0.25;
// Windows of 10 ms in which a cue counts as heard; the monitor may show some
// of them cut or shifted.
constexpr qsizetype CueWindows = 15;
// How long the program may take for a step.
constexpr int Patience = 10000;

// The spawn time of the enemy team, and the keys.
const QByteArray settingsFile = "[Settings]\n"
                                "Alliesspw=4\n"
                                "Axisspw=4\n"
                                "[Hotkeys]\n"
                                "toggle-hotkeys=Ctrl+F9\n"
                                "nudge-later=Ctrl+F10\n"
                                "nudge-earlier=Shift+Num+5\n";

// The first 10 ms window, from the recording position, in which the tone
// sounds; -1 when it does not.
qsizetype onset(const SinkRecorder &recorder, qsizetype from, double hz)
{
    return toneWindows(recorder.samplesFrom(from), hz).indexOf(true);
}

} // namespace

class TestE2eHotkeyPause : public QObject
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

    void pauseAndNudgesInTheRealProgram()
    {
        QTemporaryDir folder, config, runtime;
        const QString executable =
            copyProgramWithToneCues(QStringLiteral(VORLENT_EXECUTABLE), folder.path(),
                                    {{"AlliesTeam.wav", AlliesTeamHz},
                                     {"BigExplosion.wav", BigExplosionHz},
                                     {"HotkeysOff.wav", HotkeysOffHz},
                                     {"HotkeysOn.wav", HotkeysOnHz}},
                                    CueSeconds);
        QVERIFY(!executable.isEmpty());
        QVERIFY(writeSettingsFile(config.path(), settingsFile));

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
        // The game: another client, which drives the program and then holds
        // the whole keyboard.
        std::optional<XDriver> game(std::in_place);
        QVERIFY2(game->error().isEmpty(), qPrintable(game->error()));
        // "Start" on the splash window, "Ok" in the chooser.
        const xcb_window_t main = openMainWindow(*game, program.processId(), Patience);
        QVERIFY(main != XCB_NONE);

        game->takeFocus();
        QVERIFY(game->grabKeyboard());
        const auto chord = [&game](xcb_keysym_t modifier, xcb_keysym_t key) {
            game->chord({modifier, key});
            game->sync();
        };
        const auto tap = [&game](xcb_keysym_t key) {
            game->tapKey(key);
            game->sync();
        };

        // Hotkeys off: said, and the team key rests.
        QVERIFY2(recorder.waitForQuiet(), "the test sink does not fall silent");
        qsizetype from = recorder.position();
        chord(XK_Control_L, XK_F9);
        QVERIFY2(heardTone(recorder, from, HotkeysOffHz, CueWindows, Patience),
                 "the pause's cue did not reach the sink");
        QVERIFY2(recorder.waitForQuiet(), "the pause's cue does not end");
        from = recorder.position();
        tap(XK_KP_Divide);
        QTest::qWait(1000);
        QCOMPARE(toneWindows(recorder.samplesFrom(from), AlliesTeamHz).count(true), 0);

        // On again: said, and the team key switches to Allies and starts the
        // countdown of the Axis spawn time, 4 s.
        chord(XK_Control_L, XK_F9);
        QVERIFY2(heardTone(recorder, from, HotkeysOnHz, CueWindows, Patience),
                 "the resume's cue did not reach the sink");
        QVERIFY2(recorder.waitForQuiet(), "the resume's cue does not end");
        from = recorder.position();
        QElapsedTimer sincePress;
        tap(XK_KP_Divide);
        sincePress.start();
        QVERIFY2(heardTone(recorder, from, AlliesTeamHz, CueWindows, Patience),
                 "the team key's cue did not reach the sink");

        // A second earlier halfway through the second second: the spawn at
        // 3 s; then twice a second later: the next one at 3 + 4 + 2 s.
        QTest::qWait(int(1500 - sincePress.elapsed()));
        chord(XK_Shift_L, XK_KP_5);
        QTest::qWait(int(3500 - sincePress.elapsed()));
        chord(XK_Control_L, XK_F10);
        chord(XK_Control_L, XK_F10);
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QList<bool> windows =
                             toneWindows(recorder.samplesFrom(from), BigExplosionHz);
                         return windows.lastIndexOf(true) > windows.indexOf(true) + 300;
                     },
                     15000),
                 "the second spawn did not reach the sink");
        const QList<bool> explosions = toneWindows(recorder.samplesFrom(from), BigExplosionHz);
        const qsizetype start = onset(recorder, from, AlliesTeamHz);
        const qsizetype first = explosions.indexOf(true);
        const qsizetype second = explosions.indexOf(true, first + qsizetype(CueSeconds * 100) + 10);
        qInfo("spawn cues %.2f s and %.2f s after the team key's cue", (first - start) / 100.0,
              (second - start) / 100.0);
        QVERIFY(qAbs(first - start - 300) <= 15);
        QVERIFY(qAbs(second - start - 900) <= 15);

        // The keys went to the game; the program never took the focus.
        QVERIFY(game->hasFocus());
        QVERIFY(program.state() == QProcess::Running);

        // The game lets go of the keyboard; File > "Exit" ends the program.
        game.emplace();
        game->focus(main);
        game->chord({XK_Control_L, XK_z});
        QVERIFY(program.waitForFinished(Patience));
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestE2eHotkeyPause)
#include "tst_e2e_hotkeypause.moc"
