// The real program under the test command's X server, driven as a user
// drives it under the test command's window manager: another X client finds
// its windows by name, clicks its buttons and types its shortcuts through
// XTEST into the window it gives the focus to.

#include "mainwindowpath.h"
#include "programinfo.h"
#include "unprivileged.h"
#include "xdriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <X11/keysym.h>
#include <filesystem>
#include <memory>

namespace {

constexpr int DriverTimeoutMs = 10000;

// Polls until the condition holds or the time is up, the event loop running.
template <class Condition> bool waitUntil(Condition condition)
{
    return QTest::qWaitFor(condition, DriverTimeoutMs);
}

// The other client that drives the program, for the whole test.
XDriver &desktop()
{
    static XDriver driver;
    return driver;
}

// One run of the real program, with its own settings and runtime folders.
class Program
{
public:
    // Unprivileged: as an ordinary user, for whom file permissions hold.
    Program(const QString &executable, const QProcessEnvironment &environment,
            bool unprivileged = false)
    {
        if (unprivileged)
            giveUpRootInChildren(m_process);
        m_process.setProcessEnvironment(environment);
        m_process.start(executable, {});
        if (m_process.waitForStarted(DriverTimeoutMs))
            m_pid = m_process.processId();
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(DriverTimeoutMs);
        }
    }

    bool running() const { return m_process.state() == QProcess::Running; }

    // The program's visible windows whose name matches the pattern.
    QStringList windows(const QString &pattern) const
    {
        QStringList found;
        for (xcb_window_t window : desktop().windows(QRegularExpression(pattern), m_pid))
            found.append(QString::number(window));
        return found;
    }

    QString waitForWindow(const QString &pattern)
    {
        QStringList found;
        waitUntil([&] { return !(found = windows(pattern)).isEmpty(); });
        return found.value(0);
    }

    bool waitForNoWindow(const QString &pattern)
    {
        return waitUntil([&] { return windows(pattern).isEmpty(); });
    }

    // True when the program ended by itself with exit code 0.
    bool waitForCleanEnd()
    {
        if (!waitUntil([&] { return m_process.state() == QProcess::NotRunning; }))
            return false;
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    void killHard()
    {
        m_process.kill(); // SIGKILL: no clean-up of any kind
        m_process.waitForFinished(DriverTimeoutMs);
    }

    QString standardError() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    qint64 m_pid = 0;
};

// Puts a file back as it was when this object was made: installing rewrites
// the build's install_manifest.txt, which belongs to the user's own install.
class KeptFile
{
public:
    explicit KeptFile(const QString &path) : m_path(path)
    {
        QFile file(path);
        m_existed = file.open(QIODevice::ReadOnly);
        if (m_existed)
            m_bytes = file.readAll();
    }
    ~KeptFile()
    {
        QFile file(m_path);
        if (!m_existed)
            file.remove();
        else if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(m_bytes);
    }

private:
    QString m_path;
    bool m_existed = false;
    QByteArray m_bytes;
};

const QString splashName = splashTitle.pattern();
const QString chooserName = chooserTitle.pattern();
const QString mainName = mainTitle.pattern();
const QString refusalName = QStringLiteral("^Error Vorlent - Already running$");
const QString hotkeyInfoName = QStringLiteral("^Vorlent - Hotkey Info$");

// The splash window's "Exit", in its own coordinates.
const QPoint splashExit(408, 320);

constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr auto readOnlyFolder = QFile::ReadOwner | QFile::ExeOwner;

// Runs a command as the user that unprivileged programs run as, so what it
// makes is that user's own.
bool asProgramUser(const QStringList &command)
{
    QProcess process;
    giveUpRootInChildren(process);
    process.start(command.first(), command.mid(1));
    return process.waitForFinished(DriverTimeoutMs) &&
           process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void click(const QString &window, QPoint at)
{
    desktop().click(window.toUInt(), at.x(), at.y());
}

// Gives the window the focus and types the keys: "F11", "Return", "ctrl+z".
void key(const QString &window, const QString &keys)
{
    static const QHash<QString, QList<xcb_keysym_t>> chords{
        {QStringLiteral("F11"), {XK_F11}},
        {QStringLiteral("F12"), {XK_F12}},
        {QStringLiteral("Return"), {XK_Return}},
        {QStringLiteral("ctrl+z"), {XK_Control_L, XK_z}},
    };
    QVERIFY2(chords.contains(keys), qPrintable(keys));
    desktop().focus(window.toUInt());
    desktop().chord(chords.value(keys));
}

// Whether any window of any program has a title with "Vorlent" in it.
bool anyProgramWindow()
{
    return !desktop().windows(QRegularExpression(QStringLiteral("Vorlent"))).isEmpty();
}

// The rows of the hotkey viewer's text box that show any text: the whole
// file fills the box, a note about a missing file is one line.
int textRows(const QString &window)
{
    const QImage picture =
        QGuiApplication::primaryScreen()->grabWindow(window.toULongLong()).toImage();
    const QRect box(20, 20, 440, 215);
    int rows = 0;
    for (int y = box.top(); y <= box.bottom() && y < picture.height(); ++y) {
        for (int x = box.left(); x <= box.right() && x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) < 100) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

} // namespace

class TestE2eStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "needs the test command's X server");
        QVERIFY(QFile::exists(QStringLiteral(VORLENT_EXECUTABLE)));
        // The program folder, for the runs as an ordinary user.
        const QStringList files =
            QStringList{QStringLiteral("vorlent"), QStringLiteral(VORLENT_GUI_EXECUTABLE),
                        QStringLiteral("pictures")} +
            QStringLiteral(VORLENT_DATA_FILES).split(u',');
        programCopy = std::make_unique<UnprivilegedCopy>(
            QFileInfo(QStringLiteral(VORLENT_EXECUTABLE)).path(), files);
        QVERIFY2(programCopy->error().isEmpty(), qPrintable(programCopy->error()));
    }

    void init()
    {
        config = std::make_unique<QTemporaryDir>();
        runtime = std::make_unique<QTemporaryDir>();
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config->path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime->path());
    }

    // Start, "Start", "Ok": the main window; the viewers open from it; File >
    // "Exit" (Ctrl+Z) ends the program.
    void startChooseAndExit()
    {
        auto program = launch();
        const QString splash = program->waitForWindow(splashName);
        QVERIFY(!splash.isEmpty());
        QVERIFY(isCentred(splash));

        click(splash, splashStart);
        const QString chooser = program->waitForWindow(chooserName);
        QVERIFY(!chooser.isEmpty());
        QVERIFY(program->waitForNoWindow(splashName));

        click(chooser, chooserOk);
        const QString main = program->waitForWindow(mainName);
        QVERIFY(!main.isEmpty());
        QVERIFY(program->waitForNoWindow(chooserName));

        key(main, QStringLiteral("F11"));
        const QString hotkeyInfo = program->waitForWindow(hotkeyInfoName);
        QVERIFY(!hotkeyInfo.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(textRows(hotkeyInfo) > 60, DriverTimeoutMs);
        key(main, QStringLiteral("F12"));
        QVERIFY(waitUntil([&] { return program->windows(mainName).size() == 2; })); // and About

        key(main, QStringLiteral("ctrl+z"));
        QVERIFY(program->waitForCleanEnd());
        QVERIFY(!anyProgramWindow()); // every window gone
    }

    // A second start is refused while the first runs; the first is untouched.
    // After the first is killed outright, a new start works at once.
    void secondInstanceRefusedUntilTheFirstIsGone()
    {
        auto first = launch();
        const QString firstMain = startToMainWindow(*first);
        QVERIFY(!firstMain.isEmpty());

        auto second = launch();
        const QString refusal = second->waitForWindow(refusalName);
        QVERIFY(!refusal.isEmpty());
        QVERIFY(second->windows(splashName).isEmpty());
        QVERIFY(second->running()); // until the message is closed
        key(refusal, QStringLiteral("Return"));
        QVERIFY(second->waitForCleanEnd());

        QVERIFY(first->running());
        QCOMPARE(first->windows(QStringLiteral("Vorlent")), QStringList{firstMain});

        // Killed outright, the first leaves its lock file behind, held by no one.
        first->killHard();
        QVERIFY(QFile::exists(runtime->filePath(QStringLiteral("vorlent.lock"))));
        auto third = launch();
        const QString main = startToMainWindow(*third);
        QVERIFY(!main.isEmpty());
        QVERIFY(third->windows(refusalName).isEmpty());
        key(main, QStringLiteral("ctrl+z"));
        QVERIFY(third->waitForCleanEnd());
        QVERIFY(!anyProgramWindow());
    }

    // Whatever the lock's folder and file are like, the program starts. Where
    // it can still take the lock, a second start is refused; where it cannot,
    // it says once why and runs without a guard. The program runs as an
    // ordinary user: root would open every file whatever its permissions.
    //   no-folder     XDG_RUNTIME_DIR and TMPDIR below a plain file, where no
    //                 folder can be made: Qt finds no runtime folder at all
    //   ro-runtime    the runtime folder is read-only, so Qt falls back to a
    //                 folder of its own in TMPDIR
    //   ro-tmp        TMPDIR is read-only, so that fallback cannot be made
    //   ro-lock       a lock file left behind, the user's own, read-only
    //   foreign-lock  a lock file of another user that all may read
    //   sealed-lock   a lock file of another user that only its owner may read
    void startsWhateverTheLockIsLike_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("unguardedBecause"); // empty: guarded

        QTest::newRow("no runtime folder") << "no-folder"
                                           << "(no runtime folder)";
        QTest::newRow("read-only runtime folder") << "ro-runtime" << QString();
        QTest::newRow("read-only runtime folder and temporary folder") << "ro-runtime ro-tmp"
                                                                       << "(no runtime folder)";
        QTest::newRow("read-only lock file") << "ro-lock" << QString();
        QTest::newRow("another user's lock file") << "foreign-lock" << QString();
        QTest::newRow("another user's unreadable lock file") << "sealed-lock"
                                                             << "vorlent.lock: Permission denied)";
    }

    void startsWhateverTheLockIsLike()
    {
        QFETCH(QString, setup);
        QFETCH(QString, unguardedBecause);
        const QStringList steps = setup.split(u' ');
        if ((steps.contains(u"foreign-lock") || steps.contains(u"sealed-lock")) && !runsAsRoot())
            QSKIP("only root can leave a file of another user");

        // Folders of the program's user, in a folder that all may pass.
        QTemporaryDir base;
        const auto passable =
            ownerOnly | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        const QString runtimeFolder = base.filePath(QStringLiteral("runtime"));
        const QString temporaryFolder = base.filePath(QStringLiteral("tmp"));
        const QString configFolder = base.filePath(QStringLiteral("config"));
        QVERIFY(
            QFile::setPermissions(base.path(), passable | QFile::WriteGroup | QFile::WriteOther));
        QVERIFY(
            asProgramUser({"mkdir", "-m", "700", runtimeFolder, temporaryFolder, configFolder}));
        QVERIFY(QFile::setPermissions(base.path(), passable));
        // Writable again for the clean-up, should the test run as that user.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(runtimeFolder, ownerOnly);
            QFile::setPermissions(temporaryFolder, ownerOnly);
        });
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);

        const QString lockFile = runtimeFolder + QStringLiteral("/vorlent.lock");
        for (const QString &step : steps) {
            if (step == u"no-folder") {
                const QString plainFile = base.filePath(QStringLiteral("not-a-folder"));
                QFile file(plainFile);
                QVERIFY(file.open(QIODevice::WriteOnly));
                environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), plainFile + "/runtime");
                environment.insert(QStringLiteral("TMPDIR"), plainFile);
            } else if (step == u"ro-runtime") {
                QVERIFY(QFile::setPermissions(runtimeFolder, readOnlyFolder));
            } else if (step == u"ro-tmp") {
                QVERIFY(QFile::setPermissions(temporaryFolder, readOnlyFolder));
            } else if (step == u"ro-lock") {
                QVERIFY(asProgramUser({"touch", lockFile}));
                QVERIFY(QFile::setPermissions(lockFile, QFile::ReadOwner));
            } else if (step == u"foreign-lock" || step == u"sealed-lock") {
                QFile file(lockFile);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("4711\n");
                file.close();
                QVERIFY(file.setPermissions(step == u"sealed-lock"
                                                ? QFile::ReadOwner | QFile::WriteOwner
                                                : QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ReadGroup | QFile::ReadOther));
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }

        const QString executable = programCopy->filePath(QStringLiteral("vorlent"));
        Program first(executable, environment, true);
        const QString splash = first.waitForWindow(splashName);
        QVERIFY(!splash.isEmpty());
        if (unguardedBecause.isEmpty()) {
            Program second(executable, environment, true);
            const QString refusal = second.waitForWindow(refusalName);
            QVERIFY(!refusal.isEmpty());
            key(refusal, QStringLiteral("Return"));
            QVERIFY(second.waitForCleanEnd());
        }
        click(splash, splashExit);
        QVERIFY(first.waitForCleanEnd());

        const QString said = first.standardError();
        const QString warning = QStringLiteral("Vorlent: no single-instance lock");
        if (unguardedBecause.isEmpty()) {
            QVERIFY2(!said.contains(warning), qPrintable(said));
        } else {
            QVERIFY2(said.count(warning) == 1, qPrintable(said));
            QVERIFY2(said.contains(unguardedBecause), qPrintable(said));
        }
    }

    // Without any display the program says why on standard error and ends
    // with a failure, where Qt alone would abort.
    void noDisplay_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::newRow("no platform named") << QString();
        QTest::newRow("X11 named") << QStringLiteral("xcb");
    }

    void noDisplay()
    {
        QFETCH(QString, platform);
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VORLENT_EXECUTABLE), {});
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(program.readAllStandardError().contains("DISPLAY is not set"),
                 "no word of the missing display");
    }

    // The installed layout: the program folder under lib/, a relative link on
    // the PATH, the desktop entry and the icons named by the application id.
    // Started through the link, the program finds its data files in its real
    // folder.
    void installedProgram()
    {
        QTemporaryDir prefix;
        const KeptFile manifest(QStringLiteral(VORLENT_BUILD_DIR "/install_manifest.txt"));
        QProcess install;
        install.start(QStringLiteral(CMAKE_COMMAND),
                      {"--install", QStringLiteral(VORLENT_BUILD_DIR), "--prefix", prefix.path()});
        QVERIFY(install.waitForFinished(60000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());

        const QDir root(prefix.path());
        for (const char *file : {"lib/vorlent/vorlent", "lib/vorlent/" VORLENT_GUI_EXECUTABLE,
                                 "lib/vorlent/HotKeyInfo.txt", "lib/vorlent/HowtouseVorlent.txt",
                                 "lib/vorlent/Warning.wav", "lib/vorlent/BigExplosion.wav",
                                 "lib/vorlent/Tc_base.wav"}) {
            QVERIFY2(QFile::exists(root.filePath(file)), file);
        }
        const std::filesystem::path link = root.filePath("bin/vorlent").toStdString();
        QVERIFY(std::filesystem::is_symlink(link));
        QCOMPARE(QString::fromStdString(std::filesystem::read_symlink(link).string()),
                 QStringLiteral("../lib/vorlent/vorlent"));

        QFile entry(root.filePath("share/applications/org.vorlent.Vorlent.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(entry.readAll()).split(u'\n');
        for (const char *line : {"[Desktop Entry]", "Type=Application", "Name=Vorlent",
                                 "Exec=vorlent", "Icon=org.vorlent.Vorlent", "Categories=Game;"}) {
            QVERIFY2(lines.contains(QString::fromLatin1(line)), line);
        }
        for (int size : {32, 48, 64, 128, 256}) {
            const QImage icon(root.filePath(
                QStringLiteral("share/icons/hicolor/%1x%1/apps/org.vorlent.Vorlent.png")
                    .arg(size)));
            QCOMPARE(icon.size(), QSize(size, size));
        }

        auto program = launch(root.filePath("bin/vorlent"));
        const QString main = startToMainWindow(*program);
        QVERIFY(!main.isEmpty());
        key(main, QStringLiteral("F11"));
        const QString hotkeyInfo = program->waitForWindow(hotkeyInfoName);
        QVERIFY(!hotkeyInfo.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(textRows(hotkeyInfo) > 60, DriverTimeoutMs);
        key(main, QStringLiteral("ctrl+z"));
        QVERIFY(program->waitForCleanEnd());
    }

private:
    std::unique_ptr<Program> launch(const QString &executable = QStringLiteral(VORLENT_EXECUTABLE))
    {
        return std::make_unique<Program>(executable, environment);
    }

    // "Start" on the splash window, "Ok" in the chooser: the main window's id,
    // or nothing when a step did not come.
    static QString startToMainWindow(Program &program)
    {
        const QString splash = program.waitForWindow(splashName);
        if (splash.isEmpty())
            return {};
        click(splash, splashStart);
        const QString chooser = program.waitForWindow(chooserName);
        if (chooser.isEmpty())
            return {};
        click(chooser, chooserOk);
        return program.waitForWindow(mainName);
    }

    static bool isCentred(const QString &window)
    {
        const std::optional<XDriver::Area> place = desktop().placeOf(window.toUInt());
        if (!place)
            return false;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect placed(place->x, place->y, place->width, place->height);
        return placed.size() == QSize(509, 359) &&
               (placed.center() - screen.center()).manhattanLength() <= 1;
    }

    std::unique_ptr<UnprivilegedCopy> programCopy;
    std::unique_ptr<QTemporaryDir> config;
    std::unique_ptr<QTemporaryDir> runtime;
    QProcessEnvironment environment;
};

QTEST_MAIN(TestE2eStartup)
#include "tst_e2e_startup.moc"
