// PlayWav without a sound server, and once a server appears or comes back:
// the test runs a PulseAudio server of its own, which it starts and stops.
#include "platform/sound/mdlplayanduse.h"
#include "pulseserver.h"
#include "sinkrecorder.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Points PlayWav at a private PulseAudio server while it is still down, plays cues that nothing
// can sound, then starts the server and measures a fresh cue on its sink. QtTest runs the slots in
// declared order, and both tests share one server, so the first must find it not yet started.
constexpr double ToneHz = 1000;

} // namespace

class TestSoundServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void soundStartsWhenTheServerAppears();
    void soundComesBackWhenTheServerRestarts();

private:
    bool playReturnsAtOnce();
    void checkToneIsHeard();

    QTemporaryDir folder;
    QString tone;
    PulseServer server{QStringLiteral("vorlent_later")};
};

void TestSoundServer::initTestCase()
{
    QVERIFY(folder.isValid());
    tone = folder.filePath(QStringLiteral("Tone.wav"));
    QVERIFY(writeToneWav(tone, ToneHz, 0.5));
    // Before the first cue: the output connects to whatever this names.
    qputenv("PULSE_SERVER", server.address().toLocal8Bit());
}

void TestSoundServer::cleanupTestCase()
{
    server.stop();
}

bool TestSoundServer::playReturnsAtOnce()
{
    QElapsedTimer call;
    call.start();
    PlayWav(tone);
    // A bound against a hang only.
    return call.elapsed() < 1000;
}

void TestSoundServer::checkToneIsHeard()
{
    SinkRecorder recorder(server.sink(), server.address());
    const QString error = recorder.start();
    // A failed check here returns only from this helper, so the tests call it as their last step.
    if (!error.isEmpty())
        QFAIL(qPrintable(QStringLiteral("cannot record the private sink: ") + error));
    // Taken before the cue, so that the count leaves out whatever was recorded earlier.
    const qsizetype from = recorder.position();
    QVERIFY(playReturnsAtOnce());
    QTest::qWait(800);
    const int windows = toneWindows(recorder.samplesFrom(from), ToneHz).count(true);
    // The tone of 0.5 s fills 50 windows of 10 ms; up to three may be missing.
    QVERIFY2(windows >= 47,
             qPrintable(
                 QStringLiteral("the cue sounded for %1 ms instead of 500 ms").arg(windows * 10)));
}

void TestSoundServer::soundStartsWhenTheServerAppears()
{
    QVERIFY(playReturnsAtOnce());
    QVERIFY(playReturnsAtOnce());
    QTest::qWait(300);

    const QString error = server.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    checkToneIsHeard();
}

void TestSoundServer::soundComesBackWhenTheServerRestarts()
{
    // Run on its own, this test finds no server, so it starts one and plays a cue before taking
    // the server away.
    if (!server.isRunning()) {
        const QString error = server.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(playReturnsAtOnce());
    }
    server.stop();
    QVERIFY(playReturnsAtOnce());
    QTest::qWait(300);

    const QString error = server.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    checkToneIsHeard();
}

QTEST_GUILESS_MAIN(TestSoundServer)
#include "tst_soundserver.moc"
