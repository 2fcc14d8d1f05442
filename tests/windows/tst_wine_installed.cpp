// The Windows program as a user gets it, under Wine: the installer that
// scripts/package-windows.sh makes, installed silently into a Wine prefix of
// the test's own, and the installed program driven from outside as on Linux.
// Another X client clicks its windows and types keys through XTEST into a
// Wine window of the test's own that stands in for the game
// (drivers/keyrecorder.c); the test command's null sink records the cues,
// tones of one pitch per cue written over the installed cue files; `wine reg
// query` reads the settings; the uninstaller removes the program again.
//
// The functions run in order on one prefix and one running program.
//
// What Wine cannot show of Windows: Wine sees keys only while one of its own
// windows has the X focus, so the game here is a Wine window (on Windows every
// game is a Windows program, and the keys reach Vorlent behind any of them).
// Nor does Wine on Xvfb have exclusive full-screen modes.
#include "mainwindowpath.h"
#include "messagetexts.h"
#include "programinfo.h"
#include "sinkrecorder.h"
#include "tonecueprogram.h"
#include "wineprefix.h"
#include "xdriver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <X11/keysym.h>
#include <algorithm>
#include <memory>

namespace {

const QString InstallFolder = QStringLiteral("C:\\Program Files\\Vorlent");
const QString Command = InstallFolder + QStringLiteral("\\vorlent.exe");
const QString StartMenuEntry =
    QStringLiteral("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Vorlent.lnk");
const QString UninstallKey =
    QStringLiteral("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vorlent");
const QString SettingsKey =
    QStringLiteral("HKCU\\Software\\VB and VBA Program Settings\\Vorlent\\Settings");
const QString GameKeyLog = QStringLiteral("C:\\game-keys.txt");
const QRegularExpression gameTitle(QStringLiteral("^Vorlent test game$"));

// The cues that the countdown and the rotation key play, as tones.
const QList<ToneCue> Cues{{"Warning.wav", 500},
                          {"Klaxon.wav", 700},
                          {"Ding.wav", 900},
                          {"BigExplosion.wav", 1200},
                          {"Battery.wav", 1500}};
constexpr double CueSeconds = 0.4;
constexpr qsizetype CueWindows = 30;

// Windows virtual-key codes, as the game receives them.
constexpr int VkInsert = 45;
constexpr int VkMultiply = 106;

// How long Wine may take to install, to start the program (a fresh prefix
// loads every DLL for the first time), and for any other step.
constexpr int InstallMs = 120000;
constexpr int StartMs = 60000;
constexpr int Patience = 10000;
// The countdown after Allies and Start: the Axis's 30 s by default, so the
// Warning at 10 s left comes 20 s after the press.
constexpr qsizetype WarningWindow = 2000;

double hzOf(const QString &file)
{
    const auto cue = std::find_if(Cues.begin(), Cues.end(),
                                  [&](const ToneCue &tone) { return tone.file == file; });
    return cue->hz;
}

// A cue heard at the sink: its file and the 10 ms window in which it began.
struct Heard
{
    QString file;
    qsizetype window;
};

// Every cue that began at the sink since the sample position, in order: a
// tone after at least 100 ms without it.
QList<Heard> cuesHeard(const SinkRecorder &recorder, qsizetype from)
{
    const QList<qint16> samples = recorder.samplesFrom(from);
    QList<Heard> heard;
    for (const ToneCue &cue : Cues) {
        const QList<bool> windows = toneWindows(samples, cue.hz);
        qsizetype last = -100;
        for (qsizetype i = 0; i < windows.size(); ++i) {
            if (!windows[i])
                continue;
            if (i - last > 10)
                heard.append({cue.file, i});
            last = i;
        }
    }
    std::sort(heard.begin(), heard.end(),
              [](const Heard &a, const Heard &b) { return a.window < b.window; });
    return heard;
}

QString describe(const QList<Heard> &heard)
{
    QStringList cues;
    for (const Heard &cue : heard)
        cues << QStringLiteral("%1 at %2 s").arg(cue.file).arg(cue.window / 100.0, 0, 'f', 2);
    return cues.isEmpty() ? QStringLiteral("nothing") : cues.join(QStringLiteral(", "));
}

// The files under a folder, by their paths inside it.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The files of the portable zip, by their paths inside its folder "Vorlent".
QStringList filesInZip(const QString &zip)
{
    QProcess list;
    list.start(QStringLiteral(CMAKE_COMMAND), {"-E", "tar", "tf", zip});
    list.waitForFinished(Patience);
    QStringList files;
    for (const QString &entry : QString::fromUtf8(list.readAllStandardOutput()).split(u'\n')) {
        if (entry.startsWith(QStringLiteral("Vorlent/")) && !entry.endsWith(u'/'))
            files << entry.mid(8);
    }
    files.sort();
    return files;
}

} // namespace

class TestWineInstalled : public QObject
{
    Q_OBJECT

private:
    // The titles of the windows on the screen, for the messages of failures.
    QString windowsShown() const
    {
        QStringList titles;
        for (xcb_window_t window : m_x->windows(QRegularExpression(QStringLiteral("."))))
            titles << u'"' + m_x->titleOf(window) + u'"';
        return QStringLiteral("windows shown: ") + titles.join(QStringLiteral(", "));
    }

    WinePrefix::Finished command(const QString &option) const
    {
        return m_wine->run({Command, option}, StartMs);
    }

    QList<int> gameKeys() const
    {
        QFile log(m_wine->linuxPath(GameKeyLog));
        QList<int> keys;
        if (log.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : log.readAll().split('\n')) {
                if (!line.trimmed().isEmpty())
                    keys << line.trimmed().toInt();
            }
        }
        return keys;
    }

    // Waits for the Warning of a countdown started by a press at most
    // pressedWithin 10 ms windows after the sample position from, and checks
    // that nothing sounded before it.
    void expectWarningAfterPress(qsizetype from, qsizetype pressedWithin)
    {
        QVERIFY2(heardTone(*m_recorder, from, hzOf("Warning.wav"), CueWindows,
                           int(pressedWithin * 10) + 20000 + Patience),
                 qPrintable(QStringLiteral("no Warning after the press; ") + windowsShown()));
        const QList<Heard> heard = cuesHeard(*m_recorder, from);
        qInfo("after the press: %s", qPrintable(describe(heard)));
        QCOMPARE(heard.first().file, QStringLiteral("Warning.wav"));
        QVERIFY2(heard.first().window >= WarningWindow &&
                     heard.first().window <= pressedWithin + WarningWindow + 30,
                 qPrintable(describe(heard)));
    }

    std::unique_ptr<XDriver> m_x;
    std::unique_ptr<SinkRecorder> m_recorder;
    std::unique_ptr<WinePrefix> m_wine;
    QProcess m_program;
    QProcess m_game;
    xcb_window_t m_main = XCB_NONE;
    xcb_window_t m_gameWindow = XCB_NONE;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "needs the test command's X server");
        QVERIFY2(qEnvironmentVariableIsSet("VORLENT_TEST_SINK"),
                 "needs the test command's sound server and its null sink");
        QVERIFY2(QFile::exists(QStringLiteral(VORLENT_WINDOWS_INSTALLER)),
                 "no installer at " VORLENT_WINDOWS_INSTALLER
                 ": scripts/package-windows.sh makes it");
        QVERIFY(QFile::exists(QStringLiteral(VORLENT_KEY_RECORDER)));
        m_x = std::make_unique<XDriver>();
        QVERIFY2(m_x->error().isEmpty(), qPrintable(m_x->error()));
        m_recorder = std::make_unique<SinkRecorder>(qEnvironmentVariable("VORLENT_TEST_SINK"));
        const QString error = m_recorder->start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_wine = std::make_unique<WinePrefix>();
        QVERIFY2(m_wine->error().isEmpty(), qPrintable(m_wine->error()));
    }

    // The installer with /S: the program folder as the zip holds it, the
    // Start menu entry, and the uninstaller among the installed programs.
    void installsSilently()
    {
        const WinePrefix::Finished install = m_wine->run(
            {QStringLiteral(VORLENT_WINDOWS_INSTALLER), QStringLiteral("/S")}, InstallMs);
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
        QVERIFY(m_wine->waitUntilIdle(InstallMs));

        const QStringList zipped = filesInZip(QStringLiteral(VORLENT_WINDOWS_ZIP));
        QVERIFY2(zipped.contains(QStringLiteral("vorlent.exe")), VORLENT_WINDOWS_ZIP);
        QStringList installed = zipped;
        installed << QStringLiteral("Uninstall.exe");
        installed.sort();
        QCOMPARE(filesUnder(m_wine->linuxPath(InstallFolder)), installed);
        QVERIFY2(QFile::exists(m_wine->linuxPath(StartMenuEntry)), "no Start menu entry");

        const auto listed = m_wine->registryValues(UninstallKey);
        QVERIFY2(listed, "not among the installed programs");
        const QString uninstaller = u'"' + InstallFolder + QStringLiteral("\\Uninstall.exe\"");
        const QMap<QString, QString> expected{
            {"DisplayName", "Vorlent"},
            {"DisplayVersion", VORLENT_VERSION},
            {"DisplayIcon", Command + QStringLiteral(",0")},
            {"Publisher", "Vorlent developers"},
            {"UninstallString", uninstaller},
            {"QuietUninstallString", uninstaller + QStringLiteral(" /S")},
            {"NoModify", "0x1"},
            {"NoRepair", "0x1"},
        };
        for (auto value = expected.begin(); value != expected.end(); ++value)
            QCOMPARE(listed->value(value.key()), value.value());
        QVERIFY(listed->value(QStringLiteral("EstimatedSize")).toUInt(nullptr, 16) > 1000);

        for (const ToneCue &cue : Cues) {
            const QString file = m_wine->linuxPath(InstallFolder + u'\\' + cue.file);
            QVERIFY(QFile::remove(file));
            QVERIFY(writeToneWav(file, cue.hz, CueSeconds));
        }
    }

    // The installed command starts the program: splash, chooser, main window.
    void startsToTheMainWindow()
    {
        m_wine->start(m_program, {Command});
        QVERIFY(m_program.waitForStarted(Patience));
        m_main = openMainWindow(*m_x, 0, StartMs);
        QVERIFY2(m_main != XCB_NONE, qPrintable(windowsShown()));
    }

    // The map rotation key, typed into the game: its cue, the settings in
    // the registry, and the key still reached the game.
    void rotationKeyWritesTheSettings()
    {
        m_wine->start(m_game, {QStringLiteral(VORLENT_KEY_RECORDER), GameKeyLog});
        m_gameWindow = waitForWindow(*m_x, gameTitle, 0, StartMs);
        QVERIFY2(m_gameWindow != XCB_NONE, qPrintable(windowsShown()));
        m_x->focus(m_gameWindow);

        const qsizetype from = m_recorder->position();
        m_x->tapKey(XK_KP_Multiply);
        QVERIFY2(heardTone(*m_recorder, from, hzOf("Battery.wav"), CueWindows, Patience),
                 "the rotation key's cue did not reach the sink");
        std::optional<QMap<QString, QString>> stored;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         stored = m_wine->registryValues(SettingsKey);
                         return stored && stored->value(QStringLiteral("ccheck")) == u"2";
                     },
                     Patience),
                 "the next rotation position is not in the registry");
        QCOMPARE(stored->value(QStringLiteral("Alliesspw")), QStringLiteral("20"));
        QCOMPARE(stored->value(QStringLiteral("Axisspw")), QStringLiteral("30"));
        QVERIFY(QTest::qWaitFor([&] { return gameKeys().contains(VkMultiply); }, Patience));
    }

    // Allies and Start clicked: the cues of a period in order and spacing, as
    // on Linux, the Warning 20 s after Start.
    void countdownCuesAsOnLinux()
    {
        m_x->click(m_main, mainAllies.x(), mainAllies.y());
        QVERIFY(m_recorder->waitForQuiet());
        const qsizetype from = m_recorder->position();
        m_x->click(m_main, mainStart.x(), mainStart.y());
        QVERIFY2(heardTone(*m_recorder, from, hzOf("BigExplosion.wav"), CueWindows, 40000),
                 qPrintable(QStringLiteral("no spawn cue 30 s after Start; heard ") +
                            describe(cuesHeard(*m_recorder, from)) + QStringLiteral("; ") +
                            windowsShown()));
        const QList<Heard> heard = cuesHeard(*m_recorder, from);
        qInfo("after Start: %s", qPrintable(describe(heard)));
        const QList<Heard> expected{{"Warning.wav", 0}, {"Klaxon.wav", 500},
                                    {"Ding.wav", 700},  {"Ding.wav", 800},
                                    {"Ding.wav", 900},  {"BigExplosion.wav", 1000}};
        QCOMPARE(heard.size(), expected.size());
        QVERIFY2(qAbs(heard.first().window - WarningWindow) <= 30, qPrintable(describe(heard)));
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(heard[i].file, expected[i].file);
            QVERIFY2(qAbs(heard[i].window - heard.first().window - expected[i].window) <= 15,
                     qPrintable(describe(heard)));
        }
    }

    // A second start while the program runs: the message box, then it ends.
    void secondStartIsRefused()
    {
        QProcess second;
        m_wine->start(second, {Command});
        const QRegularExpression boxTitle(
            QRegularExpression::anchoredPattern(MessageTexts::AlreadyRunningTitle));
        const xcb_window_t box = waitForWindow(*m_x, boxTitle, 0, StartMs);
        QVERIFY2(box != XCB_NONE, qPrintable(windowsShown()));
        m_x->focus(box);
        m_x->tapKey(XK_Return);
        // vorlent.exe ends once it has started vorlent-gui.exe, which shows
        // the box: the box's end is the refused program's.
        QVERIFY2(QTest::qWaitFor([&] { return m_x->windows(boxTitle).isEmpty(); }, Patience),
                 qPrintable(QStringLiteral("the box stays after Return; ") + windowsShown()));
        QCOMPARE(m_x->windows(mainTitle).size(), 1);
    }

    // vorlent.exe --stop and --start act on the running program: the
    // Warning 20 s after the command.
    void commandsActOnTheRunningProgram()
    {
        const WinePrefix::Finished stop = command(QStringLiteral("--stop"));
        QVERIFY2(stop.exitCode == 0, qPrintable(stop.output));
        QVERIFY(m_recorder->waitForQuiet());
        const qsizetype from = m_recorder->position();
        const WinePrefix::Finished start = command(QStringLiteral("--start"));
        QVERIFY2(start.exitCode == 0, qPrintable(start.output));
        expectWarningAfterPress(from, (m_recorder->position() - from) / WindowSamples);
    }

    // Insert typed into the game while the countdown stands: it starts, and
    // the game still gets the key.
    void hotkeyStartsTheCountdownBehindTheGame()
    {
        const WinePrefix::Finished stop = command(QStringLiteral("--stop"));
        QVERIFY2(stop.exitCode == 0, qPrintable(stop.output));
        QVERIFY(m_recorder->waitForQuiet());
        m_x->focus(m_gameWindow);
        const qsizetype keysBefore = gameKeys().count(VkInsert);
        const qsizetype from = m_recorder->position();
        m_x->tapKey(XK_Insert);
        expectWarningAfterPress(from, 10);
        QCOMPARE(gameKeys().count(VkInsert), keysBefore + 1);
    }

    // Closing the main window ends the program; a command then finds none.
    // The window is closed as a window manager's close button does: typed
    // into a Wine window without a window manager, the menu's Ctrl+Z did not
    // reach the menu here.
    void closingEndsAndCommandsFindNothing()
    {
        m_x->requestClose(m_main);
        QVERIFY2(QTest::qWaitFor([&] { return m_x->windows(mainTitle).isEmpty(); }, Patience),
                 qPrintable(QStringLiteral("the main window stays after it was closed; ") +
                            windowsShown()));
        m_game.kill();
        m_game.waitForFinished(Patience);
        QVERIFY2(m_wine->waitUntilIdle(StartMs), "a process of the program stays after its end");

        const WinePrefix::Finished start = command(QStringLiteral("--start"));
        QCOMPARE(start.exitCode, 1);
        QVERIFY2(start.output.contains(QStringLiteral("Vorlent is not running")),
                 qPrintable(start.output));
    }

    // The uninstaller with /S removes the program, its Start menu entry and
    // its listing, and leaves the settings.
    void uninstallLeavesTheSettings()
    {
        const WinePrefix::Finished uninstall = m_wine->run(
            {InstallFolder + QStringLiteral("\\Uninstall.exe"), QStringLiteral("/S")}, InstallMs);
        QVERIFY2(uninstall.exitCode == 0, qPrintable(uninstall.output));
        // The uninstaller runs on from a copy of itself in the temporary folder.
        QVERIFY(m_wine->waitUntilIdle(InstallMs));
        QVERIFY2(!QFileInfo::exists(m_wine->linuxPath(InstallFolder)),
                 qPrintable(filesUnder(m_wine->linuxPath(InstallFolder)).join(u' ')));
        QVERIFY(!QFileInfo::exists(m_wine->linuxPath(StartMenuEntry)));
        QVERIFY(!m_wine->registryValues(UninstallKey));
        const auto stored = m_wine->registryValues(SettingsKey);
        QVERIFY2(stored && stored->value(QStringLiteral("ccheck")) == u"2",
                 "the settings went with the program");
    }
};

QTEST_GUILESS_MAIN(TestWineInstalled)
#include "tst_wine_installed.moc"
