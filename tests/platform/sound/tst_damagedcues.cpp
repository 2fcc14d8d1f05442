// A cue file of the program folder is damaged while the real main window
// counts down with its real timer and real sound: after Start has readied the
// cues in the sound server, the klaxon of 5 seconds goes missing, is emptied,
// cut short or replaced by a folder. Its cue is silent, or plays what is left
// of its samples; the countdown goes on in phase, with no message, and the
// next cue plays.
#include "app/application.h"
#include "pulseserver.h"
#include "runningcountdown.h"
#include "sinkrecorder.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

namespace {

enum class Damage
{
    Missing,
    Empty,
    Truncated, // to the bytes that the row keeps
    Folder,
};

// The tone files have a 44-byte header: RIFF, the 16-byte format chunk, and
// the data chunk's name and length.
constexpr qsizetype HeaderBytes = 44;
constexpr qsizetype CueBytes =
    HeaderBytes + qsizetype(RunningCountdown::CueSeconds * SampleRate) * 2;

bool damageFile(const QString &path, Damage how, qsizetype keep)
{
    QFile file(path);
    switch (how) {
    case Damage::Missing:
        return file.remove();
    case Damage::Empty:
        return file.resize(0);
    case Damage::Truncated:
        return file.resize(keep);
    case Damage::Folder:
        return file.remove() && QDir().mkdir(path);
    }
    return false;
}

} // namespace

class TestDamagedCues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void damagedKlaxon_data();
    void damagedKlaxon();

private:
    PulseServer server{QStringLiteral("vorlent_damaged")};
    std::unique_ptr<SinkRecorder> recorder;
};

void TestDamagedCues::initTestCase()
{
    setUpApplication(*qApp);
    // A sound server of the test's own, so that no other test's sound mixes in.
    const QString started = server.start();
    QVERIFY2(started.isEmpty(), qPrintable(started));
    qputenv("PULSE_SERVER", QFile::encodeName(server.address()));
    recorder = std::make_unique<SinkRecorder>(server.sink(), server.address());
    const QString error = recorder->start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestDamagedCues::cleanupTestCase()
{
    cleanup();
    RunningCountdown::removeCueFiles();
    recorder.reset();
    server.stop();
}

void TestDamagedCues::init()
{
    QVERIFY2(RunningCountdown::writeCueFiles(), "cannot write the cue files");
    QVERIFY2(recorder->waitForQuiet(), "the test sink does not fall silent");
}

void TestDamagedCues::cleanup()
{
    QDir().rmdir(RunningCountdown::cueFile(QStringLiteral("Klaxon.wav")));
}

void TestDamagedCues::damagedKlaxon_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<qsizetype>("keep");
    // What the sink plays of the klaxon, in windows of 10 ms, at least and at most.
    QTest::addColumn<int>("least");
    QTest::addColumn<int>("most");

    QTest::newRow("missing") << Damage::Missing << qsizetype(0) << 0 << 0;
    QTest::newRow("empty") << Damage::Empty << qsizetype(0) << 0 << 0;
    QTest::newRow("header cut short") << Damage::Truncated << qsizetype(30) << 0 << 0;
    QTest::newRow("header only") << Damage::Truncated << HeaderBytes << 0 << 0;
    // Half the samples and half a sample more: what is left plays.
    QTest::newRow("data chunk cut short")
        << Damage::Truncated << HeaderBytes + (CueBytes - HeaderBytes) / 2 + 1 << 12 << 16;
    QTest::newRow("a folder in its place") << Damage::Folder << qsizetype(0) << 0 << 0;
}

void TestDamagedCues::damagedKlaxon()
{
    QFETCH(Damage, damage);
    QFETCH(qsizetype, keep);
    QFETCH(int, least);
    QFETCH(int, most);
    RunningCountdown countdown;

    countdown.start();
    countdown.waitUntil(0.5);
    QVERIFY(damageFile(RunningCountdown::cueFile(QStringLiteral("Klaxon.wav")), damage, keep));
    const qsizetype beforeKlaxon = recorder->position();
    countdown.waitUntil(2.5);
    const qsizetype beforeDing = recorder->position();
    countdown.waitUntil(3.6);
    const QList<qint16> samples = recorder->samplesFrom(beforeKlaxon);
    countdown.stop();

    const qsizetype klaxon =
        toneWindows(samples.first(beforeDing - beforeKlaxon), RunningCountdown::KlaxonHz)
            .count(true);
    QVERIFY2(klaxon >= least && klaxon <= most,
             qPrintable(QStringLiteral("the klaxon sounded for %1 ms").arg(klaxon * 10)));
    const qsizetype ding =
        toneWindows(samples.sliced(beforeDing - beforeKlaxon), RunningCountdown::DingHz)
            .count(true);
    QVERIFY2(
        ding >= RunningCountdown::CueWindows,
        qPrintable(QStringLiteral("the ding at 3 s sounded for %1 ms of 300 ms").arg(ding * 10)));
    QVERIFY2(countdown.outOfPhase.isEmpty(), qPrintable(countdown.outOfPhase.join(u'\n')));
    QVERIFY(countdown.labelsChecked >= 3);
    QCOMPARE(countdown.messages(), QStringList());
}

QTEST_MAIN(TestDamagedCues)
#include "tst_damagedcues.moc"
