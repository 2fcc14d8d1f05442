// The real program under the test command's X server and sound server: it is
// driven with xdotool through the splash window and the map chooser, then
// another X client takes the keyboard focus, as the game would, and the
// rotation and team keys are typed. The settings file on disk and the sound
// server's null sink tell what the program did.
//
// The program runs from a folder of its own whose cues are pure tones, one
// pitch per cue, so the recording tells which cue was played.
#include "otherclient.h"
#include "sinkrecorder.h"
#include "xdotool.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr double BatteryHz = 1000;
constexpr double AlliesTeamHz = 440;
// Each cue lasts 0.4 s: forty windows of 10 ms, some of which the monitor
// may show cut or shifted.
constexpr double CueSeconds = 0.4;
constexpr qsizetype CueWindows = 30;

// The section "Settings" of the program's settings file as it is on disk.
QMap<QString, QString> settingsOnDisk(const QString &path)
{
    QMap<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    bool inSection = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'['))
            inSection = line == u"[Settings]";
        else if (inSection && line.contains(u'='))
            values.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return values;
}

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
        const QString executable = folder.filePath(QStringLiteral("vorlent"));
        QVERIFY(QFile::copy(QStringLiteral(VORLENT_EXECUTABLE), executable));
        QVERIFY(
            writeToneWav(folder.filePath(QStringLiteral("Battery.wav")), BatteryHz, CueSeconds));
        QVERIFY(writeToneWav(folder.filePath(QStringLiteral("AlliesTeam.wav")), AlliesTeamHz,
                             CueSeconds));

        SinkRecorder recorder(qEnvironmentVariable("VORLENT_TEST_SINK"));
        const QString error = recorder.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(executable, {});
        QVERIFY(program.waitForStarted(DriverTimeoutMs));
        const auto window = [&](const QString &name) {
            QString found;
            waitUntil([&] {
                found = xdotool({"search", "--onlyvisible", "--pid",
                                 QString::number(program.processId()), "--name", name})
                            .section(u'\n', 0, 0);
                return !found.isEmpty();
            });
            return found;
        };
        const auto click = [](const QString &window, int x, int y) {
            xdotool({"mousemove", "--window", window, QString::number(x), QString::number(y),
                     "click", "1"});
        };

        // "Start" on the splash window, "Ok" in the chooser, which stays
        // loaded, hidden.
        const QString splash = window(QStringLiteral("^Starting  Vorlent - please wait\\.\\.\\.$"));
        QVERIFY(!splash.isEmpty());
        click(splash, 408, 280);
        const QString chooser = window(QStringLiteral("^Vorlent - Choose map$"));
        QVERIFY(!chooser.isEmpty());
        click(chooser, 392, 138);
        const QString main = window(QStringLiteral("^Vorlent - made by Kestrum$"));
        QVERIFY(!main.isEmpty());

        // The game: another client, with the keyboard focus.
        OtherClient game;
        QVERIFY(game.isConnected());
        game.takeFocus();
        QVERIFY(game.hasFocus());
        const QString settingsFile = config.filePath(QStringLiteral("Vorlent/Vorlent.conf"));

        // The rotation key: the first map of the Standard rotation.
        QVERIFY2(recorder.waitForQuiet(), "the test sink does not fall silent");
        qsizetype from = recorder.position();
        xdotool({"key", "KP_Multiply"});
        QVERIFY(waitUntil(
            [&] { return settingsOnDisk(settingsFile).value(QStringLiteral("ccheck")) == u"2"; }));
        const QMap<QString, QString> stored = settingsOnDisk(settingsFile);
        QCOMPARE(stored.value(QStringLiteral("Alliesspw")), QStringLiteral("20"));
        QCOMPARE(stored.value(QStringLiteral("Axisspw")), QStringLiteral("30"));
        QVERIFY2(waitUntil([&] {
                     return toneWindows(recorder.samplesFrom(from), BatteryHz).count(true) >=
                            CueWindows;
                 }),
                 "the rotation key's cue did not reach the sink");
        QCOMPARE(toneWindows(recorder.samplesFrom(from), AlliesTeamHz).count(true), 0);

        // The team key: Allies, announced.
        QVERIFY2(recorder.waitForQuiet(), "the rotation key's cue does not end");
        from = recorder.position();
        xdotool({"key", "KP_Divide"});
        QVERIFY2(waitUntil([&] {
                     return toneWindows(recorder.samplesFrom(from), AlliesTeamHz).count(true) >=
                            CueWindows;
                 }),
                 "the team key's cue did not reach the sink");
        QCOMPARE(toneWindows(recorder.samplesFrom(from), BatteryHz).count(true), 0);

        // The keys went to the game; the program never took the focus.
        QVERIFY(game.hasFocus());
        QVERIFY(program.state() == QProcess::Running);

        // File > "Exit" ends the program.
        xdotool({"windowfocus", "--sync", main, "key", "ctrl+z"});
        QVERIFY(program.waitForFinished(DriverTimeoutMs));
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestE2eHotkeyCues)
#include "tst_e2e_hotkeycues.moc"
