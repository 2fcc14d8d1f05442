// PlayWav without a sound server, and once a server appears or comes back:
// the test runs a PulseAudio server of its own, which it starts and stops.
#include "platform/sound/mdlplayanduse.h"
#include "sinkrecorder.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

constexpr double ToneHz = 1000;
const QString Sink = QStringLiteral("vorlent_later");

} // namespace

// Both tests share one server process, and Qt Test runs them in the order declared: the first
// leaves its server running, and the second takes that one down and starts it again. Run alone,
// the second starts a server for itself.
class TestSoundServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void soundStartsWhenTheServerAppears();
    void soundComesBackWhenTheServerRestarts();

private:
    // The socket path is the same for every start, so the address put in PULSE_SERVER once stays
    // right after a restart.
    QString serverAddress() const { return QStringLiteral("unix:") + folder.filePath("native"); }
    QString startServer();
    void stopServer();
    bool playReturnsAtOnce();
    void checkToneIsHeard();

    QTemporaryDir folder;
    QString tone;
    QProcess server;
};

void TestSoundServer::initTestCase()
{
    QVERIFY(folder.isValid());
    tone = folder.filePath(QStringLiteral("Tone.wav"));
    QVERIFY(writeToneWav(tone, ToneHz, 0.5));
    // Before the first cue: the output connects to whatever this names.
    qputenv("PULSE_SERVER", serverAddress().toLocal8Bit());
}

void TestSoundServer::cleanupTestCase()
{
    stopServer();
}

// Returns an empty string once the server answers, otherwise the reason it did not.
QString TestSoundServer::startServer()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder.path());
    server.setProcessEnvironment(environment);
    server.setProcessChannelMode(QProcess::MergedChannels);
    // Without daemonizing, the server stays the direct child of this QProcess, so state() and
    // terminate() act on it. With -n no default script is loaded, so the server has just the
    // modules named here.
    server.start(
        QStringLiteral("pulseaudio"),
        {QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
         QStringLiteral("--disable-shm=yes"), QStringLiteral("--use-pid-file=no"),
         QStringLiteral("--system=no"),
         QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") +
             folder.filePath("native"),
         QStringLiteral("--load=module-null-sink sink_name=%1 rate=48000 channels=2").arg(Sink),
         QStringLiteral("--load=module-always-sink")});
    if (!server.waitForStarted())
        return QStringLiteral("cannot run pulseaudio: ") + server.errorString();

    // A started process may not listen on its socket yet, so pactl is asked until it gets an
    // answer. The loop ends early when the server has exited, instead of using up the ten seconds.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && server.state() == QProcess::Running) {
        QProcess info;
        info.start(QStringLiteral("pactl"),
                   {QStringLiteral("--server=") + serverAddress(), QStringLiteral("info")});
        if (info.waitForFinished() && info.exitCode() == 0)
            return QString();
        QTest::qWait(100);
    }
    return QStringLiteral("pulseaudio did not come up: ") +
           QString::fromLocal8Bit(server.readAll()).trimmed();
}

// Does nothing when no server runs, so the cleanup may call it whatever the tests got to.
void TestSoundServer::stopServer()
{
    if (server.state() == QProcess::NotRunning)
        return;
    server.terminate();
    if (!server.waitForFinished(5000)) {
        server.kill();
        // Waits for the killed process to be gone, since the same QProcess and socket path serve
        // the next start.
        server.waitForFinished();
    }
}

bool TestSoundServer::playReturnsAtOnce()
{
    QElapsedTimer call;
    call.start();
    PlayWav(tone);
    // A bound against a hang only.
    return call.elapsed() < 1000;
}

// A failed check returns from this function only, not from the test that called it. Both tests
// therefore call it last.
void TestSoundServer::checkToneIsHeard()
{
    SinkRecorder recorder(Sink, serverAddress());
    const QString error = recorder.start();
    if (!error.isEmpty())
        QFAIL(qPrintable(QStringLiteral("cannot record the private sink: ") + error));
    // The position is taken before the cue, so samplesFrom() covers the tone from its first
    // sample.
    const qsizetype from = recorder.position();
    QVERIFY(playReturnsAtOnce());
    QTest::qWait(800);
    const int windows = toneWindows(recorder.samplesFrom(from), ToneHz).count(true);
    // Half a second of tone is 50 windows of 10 ms. Asking for 47 leaves room for partly filled
    // windows at the ends and for a slightly late start.
    QVERIFY2(windows >= 47,
             qPrintable(
                 QStringLiteral("the cue sounded for %1 ms instead of 500 ms").arg(windows * 10)));
}

void TestSoundServer::soundStartsWhenTheServerAppears()
{
    // Two cues without a server: the second shows that a call still returns at once after an
    // earlier one found nothing to connect to.
    QVERIFY(playReturnsAtOnce());
    QVERIFY(playReturnsAtOnce());
    QTest::qWait(300);

    const QString error = startServer();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    checkToneIsHeard();
}

void TestSoundServer::soundComesBackWhenTheServerRestarts()
{
    // True when the first test did not run or left no server. The cue gives the output a server to
    // use before that server is taken away.
    if (server.state() == QProcess::NotRunning) {
        const QString error = startServer();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(playReturnsAtOnce());
    }
    stopServer();
    QVERIFY(playReturnsAtOnce());
    QTest::qWait(300);

    const QString error = startServer();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    checkToneIsHeard();
}

QTEST_GUILESS_MAIN(TestSoundServer)
#include "tst_soundserver.moc"
