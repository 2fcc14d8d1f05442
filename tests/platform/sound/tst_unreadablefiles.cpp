// Data files that the program may not read (mode 000), as an ordinary user:
// root reads every file whatever its mode, so the test gives root up before
// anything else, and runs a sound server of its own, as that user, in a
// folder of that user. An unreadable cue is silent, also when the server
// still holds it from an earlier cue, and plays again once it can be read; a
// viewer whose text file cannot be read opens with a note.
#include "app/application.h"
#include "platform/sound/mdlplayanduse.h"
#include "pulseserver.h"
#include "sinkrecorder.h"
#include "temporarysettings.h"
#include "unprivileged.h"
#include "windows/frmhotkeyinfo.h"
#include "windows/frmhowtouse.h"
#include "windows/programwindows.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

constexpr double ToneHz = 1000;
constexpr double ToneSeconds = 0.3;
constexpr qsizetype ToneWindows = 26; // of 30, as the monitor shows them at least

} // namespace

class TestUnreadableFiles : public QObject
{
    Q_OBJECT

public:
    explicit TestUnreadableFiles(bool unprivileged) : unprivileged(unprivileged) {}

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void unreadableCueIsSilent_data();
    void unreadableCueIsSilent();
    void unreadableTextLeavesANote_data();
    void unreadableTextLeavesANote();

private:
    // Windows of 10 ms in which the sink played the tone after a cue.
    qsizetype toneOfCue(const QString &path);

    const bool unprivileged;
    QTemporaryDir folder;
    PulseServer server{QStringLiteral("vorlent_unprivileged")};
    std::unique_ptr<SinkRecorder> recorder;
};

void TestUnreadableFiles::initTestCase()
{
    if (!unprivileged)
        QSKIP("runs as root and cannot give it up, so no file is unreadable to it");
    setUpApplication(*qApp);
    QVERIFY(folder.isValid());
    // Before the first cue: the output connects to whatever this names.
    qputenv("PULSE_SERVER", server.address().toLocal8Bit());
    const QString error = server.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    recorder = std::make_unique<SinkRecorder>(server.sink(), server.address());
    const QString recording = recorder->start();
    QVERIFY2(recording.isEmpty(), qPrintable(recording));
}

void TestUnreadableFiles::cleanupTestCase()
{
    recorder.reset();
    server.stop();
}

qsizetype TestUnreadableFiles::toneOfCue(const QString &path)
{
    if (!recorder->waitForQuiet())
        return -1;
    const qsizetype from = recorder->position();
    PlayWav(path);
    QTest::qWait(600);
    return toneWindows(recorder->samplesFrom(from), ToneHz).count(true);
}

void TestUnreadableFiles::unreadableCueIsSilent_data()
{
    QTest::addColumn<bool>("playedBefore");
    QTest::newRow("never read") << false;
    QTest::newRow("the server holds it from a cue before") << true;
}

void TestUnreadableFiles::unreadableCueIsSilent()
{
    QFETCH(bool, playedBefore);
    QFile cue(folder.filePath(QStringLiteral("Cue%1.wav").arg(playedBefore)));
    QVERIFY(writeToneWav(cue.fileName(), ToneHz, ToneSeconds));
    if (playedBefore)
        QVERIFY(toneOfCue(cue.fileName()) >= ToneWindows);

    QVERIFY(cue.setPermissions({}));
    QVERIFY2(!cue.open(QIODevice::ReadOnly), "the file can still be read");
    QCOMPARE(toneOfCue(cue.fileName()), 0);

    QVERIFY(cue.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY2(toneOfCue(cue.fileName()) >= ToneWindows, "the readable file again did not play");
}

void TestUnreadableFiles::unreadableTextLeavesANote_data()
{
    QTest::addColumn<bool>("howToUse");
    QTest::newRow("frmHotkeyInfo") << false;
    QTest::newRow("frmHowToUse") << true;
}

void TestUnreadableFiles::unreadableTextLeavesANote()
{
    QFETCH(bool, howToUse);
    TemporarySettings settings;
    ProgramWindows windows;
    QFile text(folder.filePath(QStringLiteral("Text%1.txt").arg(howToUse)));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("one\r\ntwo\r\n");
    text.close();
    QVERIFY(text.setPermissions({}));

    QWidget *viewer = nullptr;
    TextBox *box = nullptr;
    if (howToUse) {
        windows.show<frmHowToUse>();
        viewer = windows.loadedWindow<frmHowToUse>();
        box = windows.loadedWindow<frmHowToUse>()->txtInfo;
    } else {
        windows.show<frmHotkeyInfo>();
        viewer = windows.loadedWindow<frmHotkeyInfo>();
        box = windows.loadedWindow<frmHotkeyInfo>()->txtHotkeyInfo;
    }
    box->loadTextFile(text.fileName());
    QVERIFY(viewer->isVisible());
    QCOMPARE(box->text(), QStringLiteral("Could not read \"%1\".").arg(text.fileName()));
}

int main(int argc, char *argv[])
{
    // First of all: every file and folder the test makes is then this user's.
    const bool unprivileged = giveUpRoot();
    // The test command's runtime and configuration folders are root's; this
    // user gets folders of its own.
    QTemporaryDir home;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    TestUnreadableFiles test(unprivileged);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unreadablefiles.moc"
