// The Debian package made from this build (the fixture package_make): what
// dpkg-deb says it holds and depends on, and its program started from the
// folder the package was unpacked into, under the test command's X server
// and sound server. Nothing is installed on the machine.
#include "artwork/artwork.h"
#include "countdown/cue.h"
#include "mainwindowpath.h"
#include "platform/hotkeys/hotkeyaction.h"
#include "programinfo.h"
#include "sinkrecorder.h"
#include "xdriver.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <X11/keysym.h>
#include <optional>

namespace {

const QString package = QStringLiteral(VORLENT_DEB);
const QString root = QStringLiteral(VORLENT_DEB_ROOT);
const QString appId = QStringLiteral(VORLENT_APP_ID);
const QString programFolder = QStringLiteral("usr/lib/vorlent/");
const QString file = QStringLiteral("-rw-r--r--");
const QString program = QStringLiteral("-rwxr-xr-x");
const QString link = QStringLiteral("lrwxrwxrwx");
// How long the program may take to start, show a window, play a cue or end.
constexpr int Patience = 10000;

// A file of the package: where it goes, its permissions and, for a link,
// what it points to.
struct PackagedFile
{
    QString path;
    QString mode;
    QString target;
};

// Every file the package must hold, by what it is for.
QList<std::pair<QString, PackagedFile>> expectedFiles()
{
    QList<std::pair<QString, PackagedFile>> files{
        {"the command", {programFolder + "vorlent", program, {}}},
        {"its link on the PATH", {"usr/bin/vorlent", link, "../lib/vorlent/vorlent"}},
        {"the program it starts",
         {programFolder + QStringLiteral(VORLENT_GUI_EXECUTABLE), program, {}}},
        {"the hotkey information", {programFolder + "HotKeyInfo.txt", file, {}}},
        {"the how-to-use text", {programFolder + "HowtouseVorlent.txt", file, {}}},
        {"the desktop entry", {"usr/share/applications/" + appId + ".desktop", file, {}}},
        {"the AppStream data", {"usr/share/metainfo/" + appId + ".metainfo.xml", file, {}}},
        {"the manual page", {"usr/share/man/man1/vorlent.1.gz", file, {}}},
        {"the copyright", {"usr/share/doc/vorlent/copyright", file, {}}},
        {"the changelog", {"usr/share/doc/vorlent/changelog.Debian.gz", file, {}}},
    };
    for (Cue cue : allCues) {
        const QString name = cueFileName(cue).mid(1).toString();
        files.append({"the cue " + name, {programFolder + name, file, {}}});
    }
    for (const char *picture : {"icon", "start", "stop", "emblem", "splash"}) {
        const QString name = QString::fromLatin1(picture) + ".png";
        files.append({"the picture " + name, {programFolder + "pictures/" + name, file, {}}});
    }
    for (int size : programIconSizes) {
        const QString icon =
            QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(appId);
        files.append({QStringLiteral("the %1 px icon").arg(size), {icon, file, {}}});
    }
    return files;
}

// Runs a command to its end; what it printed, or nothing when it failed.
std::optional<QString> output(const QString &command, const QStringList &arguments)
{
    QProcess process;
    process.start(command, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << command << arguments.join(u' ')
                             << "failed:" << process.readAllStandardError();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The package's fields that name other packages, as a list of their names:
// "libc6 (>= 2.34), pulseaudio | pipewire-pulse" gives libc6, pulseaudio and
// pipewire-pulse.
QStringList packageNames(const QString &field)
{
    QStringList names;
    for (const QString &alternatives : field.split(u',', Qt::SkipEmptyParts)) {
        for (const QString &alternative : alternatives.split(u'|'))
            names.append(alternative.trimmed().section(u' ', 0, 0));
    }
    return names;
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(package), "no package: the test package_make makes it");
        // "-rw-r--r-- root/root 1234 2026-12-14 12:00 ./usr/bin/vorlent -> ../lib/..."
        const auto contents = output(QStringLiteral(DPKG_DEB), {"--contents", package});
        QVERIFY(contents);
        for (const QString &line : contents->split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
            QVERIFY2(parts.size() >= 6, qPrintable(line));
            QCOMPARE(parts[1], QStringLiteral("root/root"));
            const QString path = parts[5].mid(2); // after "./"
            if (parts[0].startsWith(u'd'))
                continue;
            listed.insert(path, {path, parts[0], parts.size() >= 8 ? parts[7] : QString()});
        }
    }

    void holds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("target");
        for (const auto &[what, expected] : expectedFiles())
            QTest::newRow(qPrintable(what)) << expected.path << expected.mode << expected.target;
    }

    void holds()
    {
        QFETCH(QString, path);
        QFETCH(QString, mode);
        QFETCH(QString, target);
        QVERIFY2(listed.contains(path), qPrintable(path));
        QCOMPARE(listed.value(path).mode, mode);
        QCOMPARE(listed.value(path).target, target);
    }

    // Nothing of the build or the tests slips into the package.
    void holdsNothingElse()
    {
        QStringList others = listed.keys();
        for (const auto &[what, expected] : expectedFiles())
            others.removeOne(expected.path);
        QVERIFY2(others.isEmpty(), qPrintable(others.join(u' ')));
    }

    void fields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        const auto architecture = output(QStringLiteral("dpkg"), {"--print-architecture"});
        QVERIFY(architecture);
        QTest::newRow("name") << "Package"
                              << "vorlent";
        QTest::newRow("the program's version, first Debian revision")
            << "Version" << VORLENT_VERSION "-1";
        QTest::newRow("this machine's architecture") << "Architecture" << architecture->trimmed();
        QTest::newRow("section") << "Section"
                                 << "utils";
        QTest::newRow("a sound server to play the cues") << "Recommends"
                                                         << "pulseaudio | pipewire-pulse";
    }

    void fields()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        const auto shown = output(QStringLiteral(DPKG_DEB), {"--field", package, field});
        QVERIFY(shown);
        QCOMPARE(shown->trimmed(), value);
    }

    // What the program links, as dpkg-shlibdeps found it, and the fonts it
    // asks for by name.
    void dependsOn_data()
    {
        QTest::addColumn<QString>("dependency");
        QTest::newRow("Qt Widgets, linked") << "libqt6widgets6";
        QTest::newRow("the sound server's client library, linked") << "libpulse0";
        QTest::newRow("the sound file reader, linked") << "libsndfile1";
        QTest::newRow("the session bus library of the command, linked") << "libdbus-1-3";
#ifdef VORLENT_X11_HOTKEYS
        QTest::newRow("XInput2 for the hotkeys, linked") << "libxcb-xinput0";
#endif
        QTest::newRow("Qt Gui with its X11 platform plugin, linked") << "libqt6gui6";
        QTest::newRow("the countdown's font") << "fonts-comic-neue";
        QTest::newRow("the windows' font") << "fonts-liberation2";
    }

    void dependsOn()
    {
        QFETCH(QString, dependency);
        const auto depends = output(QStringLiteral(DPKG_DEB), {"--field", package, "Depends"});
        QVERIFY(depends);
        QVERIFY2(packageNames(*depends).contains(dependency), qPrintable(*depends));
    }

    // Every command of the running program has its entry among the manual
    // page's options.
    void manualPageNamesEveryOption()
    {
        const auto page =
            output(QStringLiteral("gzip"), {"-dc", root + "/usr/share/man/man1/vorlent.1.gz"});
        QVERIFY(page);
        const QStringList lines = page->split(u'\n');
        QStringList options{"--help", "--version"};
        for (const HotkeyActionInfo &info : hotkeyActions())
            options.append(QStringLiteral("--") + info.name.toString());
        for (const QString &option : options) {
            QVERIFY2(lines.contains(QStringLiteral("\\fB%1\\fR").arg(option)),
                     qPrintable(option + " has no entry"));
        }
    }

    // Started through its link on the PATH, the unpacked program finds its
    // program folder beside its real executable, loads its windows and plays
    // a cue from its own folder at the null sink.
    void unpackedProgramPlaysItsCues()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "needs the test command's X server");
        QVERIFY2(qEnvironmentVariableIsSet("VORLENT_TEST_SINK"),
                 "needs the test command's sound server and its null sink");
        SinkRecorder recorder(qEnvironmentVariable("VORLENT_TEST_SINK"));
        const QString error = recorder.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QTemporaryDir config, runtime;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess vorlent;
        vorlent.setProcessEnvironment(environment);
        vorlent.start(root + "/usr/bin/vorlent", {});
        QVERIFY(vorlent.waitForStarted(Patience));
        XDriver desktop;
        QVERIFY2(desktop.error().isEmpty(), qPrintable(desktop.error()));
        // "Start" on the splash window, "Ok" in the map chooser.
        const xcb_window_t main = openMainWindow(desktop, vorlent.processId(), Patience);
        QVERIFY(main != XCB_NONE);

#ifdef VORLENT_X11_HOTKEYS
        // The team key chooses the Allies and announces them.
        QVERIFY2(recorder.waitForQuiet(), "the test sink does not fall silent");
        const qsizetype from = recorder.position();
        desktop.tapKey(XK_KP_Divide);
        QVERIFY2(QTest::qWaitFor([&] { return peakOf(recorder.samplesFrom(from)) > SilenceLimit; },
                                 Patience),
                 "no cue reached the sink");
#endif

        desktop.focus(main);
        desktop.chord({XK_Control_L, XK_z});
        QVERIFY(vorlent.waitForFinished(Patience));
        QCOMPARE(vorlent.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vorlent.exitCode(), 0);
        // A cue file that is missing or cannot be played is named there.
        const QString said = QString::fromLocal8Bit(vorlent.readAllStandardError());
        QVERIFY2(!said.contains(u".wav"), qPrintable(said));
    }

private:
    QMap<QString, PackagedFile> listed; // by path, without directories
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
