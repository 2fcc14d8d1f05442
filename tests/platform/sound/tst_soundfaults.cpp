// The sound server fails while the real main window counts down with its real
// timer and real sound. The test runs a PulseAudio server of its own and
// kills it (a new one starts on the same socket later), freezes it (SIGSTOP:
// its connections stay open and nothing answers, then SIGCONT), or holds the
// program's connection to it in a relay (nothing answers while the server and
// its sink run on). The countdown must stay in phase with the seconds since
// Start, the event loop must never wait for the server, a cue that the server
// could only start after its second was over must not sound on, and the cues
// must be heard again once the server is back.
#include "app/application.h"
#include "pulseserver.h"
#include "runningcountdown.h"
#include "sinkrecorder.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

enum class Fault
{
    Killed,     // gone at once, as in a crash; a new server on the same socket later
    Frozen,     // SIGSTOP, then SIGCONT
    Unanswered, // the relay holds everything back, then lets it through
};

// With the 2- and 1-second warnings off, the cues come at 1 s (klaxon), 3 s
// (ding), 6 s (explosion), 7 s and 9 s after Start. The server is away from
// just after the first klaxon until more than a second after the ding at
// 3 s, which is asked of it while it is away.
const QMap<QString, QString> Switches{{QStringLiteral("Check4"), QStringLiteral("0")},
                                      {QStringLiteral("Check5"), QStringLiteral("0")}};
constexpr double FaultAt = 1.6;
constexpr double BackAt = 4.3;
// A cut-off cue may reach the sink for a block or two of 10 ms.
constexpr qsizetype CutOffWindows = 3;

// Stands between the program and the sound server on a socket of its own and
// passes everything on both ways, until it holds: then nothing passes, as
// with a server that has stopped answering. Letting go passes on what was
// held back, in order.
class HoldingRelay : public QObject
{
public:
    HoldingRelay(const QString &serverSocket, const QString &path) : serverSocket(serverSocket)
    {
        connect(&listener, &QLocalServer::newConnection, this, &HoldingRelay::accept);
        listener.listen(path);
    }

    bool isListening() const { return listener.isListening(); }
    void hold() { held = true; }
    void letGo()
    {
        held = false;
        for (const auto &[program, sound] : std::as_const(pairs)) {
            pass(program, sound);
            pass(sound, program);
        }
    }

private:
    void accept()
    {
        while (QLocalSocket *client = listener.nextPendingConnection()) {
            auto *server = new QLocalSocket(this);
            server->connectToServer(serverSocket);
            // A Unix socket connects at once, or not at all (no server).
            if (!server->waitForConnected(1000)) {
                server->deleteLater();
                client->deleteLater();
                continue;
            }
            const QPointer<QLocalSocket> program(client);
            const QPointer<QLocalSocket> sound(server);
            pairs.append({program, sound});
            connect(client, &QLocalSocket::readyRead, this, [=, this] { pass(program, sound); });
            connect(server, &QLocalSocket::readyRead, this, [=, this] { pass(sound, program); });
            // Either end going takes the other with it.
            const auto close = [program, sound] {
                for (QLocalSocket *socket : {program.data(), sound.data()})
                    if (socket)
                        socket->deleteLater();
            };
            connect(client, &QLocalSocket::disconnected, this, close);
            connect(server, &QLocalSocket::disconnected, this, close);
        }
    }

    void pass(QLocalSocket *from, QLocalSocket *to)
    {
        if (!held && from && to && to->state() == QLocalSocket::ConnectedState)
            to->write(from->readAll());
    }

    QString serverSocket;
    QLocalServer listener;
    QList<std::pair<QPointer<QLocalSocket>, QPointer<QLocalSocket>>> pairs;
    bool held = false;
};

} // namespace

class TestSoundFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void countdownRidesOutTheServer_data();
    void countdownRidesOutTheServer();

private:
    // What the sink played of one pitch between two recorder positions, in
    // windows of 10 ms.
    qsizetype heard(double hz, qsizetype from, qsizetype to) const;

    QTemporaryDir folder;
    PulseServer server{QStringLiteral("vorlent_faults")};
    std::unique_ptr<HoldingRelay> relay;
    std::unique_ptr<SinkRecorder> recorder;
};

void TestSoundFaults::initTestCase()
{
    setUpApplication(*qApp);
    QVERIFY2(RunningCountdown::writeCueFiles(), "cannot write the cue files");
    const QString relaySocket = folder.filePath(QStringLiteral("relay"));
    relay = std::make_unique<HoldingRelay>(server.socketPath(), relaySocket);
    QVERIFY(relay->isListening());
    // Before the first cue: the output connects to whatever this names.
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(relaySocket));
}

void TestSoundFaults::cleanupTestCase()
{
    recorder.reset();
    server.stop();
    RunningCountdown::removeCueFiles();
}

void TestSoundFaults::init()
{
    if (!server.isRunning()) {
        const QString error = server.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    if (!recorder) {
        recorder = std::make_unique<SinkRecorder>(server.sink(), server.address());
        const QString error = recorder->start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    QVERIFY2(recorder->waitForQuiet(), "the sink does not fall silent");
}

void TestSoundFaults::cleanup()
{
    // A failed run may have left the server frozen or the relay holding.
    server.thaw();
    relay->letGo();
}

qsizetype TestSoundFaults::heard(double hz, qsizetype from, qsizetype to) const
{
    return toneWindows(recorder->samplesFrom(from).first(to - from), hz).count(true);
}

void TestSoundFaults::countdownRidesOutTheServer_data()
{
    QTest::addColumn<Fault>("fault");
    // A stopped null sink renders the time it missed at once when it goes on,
    // with the cue that the server started on waking, before any answer can
    // reach the program: only where the sink runs on can the recording tell
    // whether a late cue was cut off.
    QTest::addColumn<bool>("lateCueAudible");
    QTest::newRow("server frozen and thawed") << Fault::Frozen << true;
    QTest::newRow("connection unanswered, then answered") << Fault::Unanswered << false;
    QTest::newRow("server killed and started again") << Fault::Killed << false;
}

void TestSoundFaults::countdownRidesOutTheServer()
{
    QFETCH(Fault, fault);
    QFETCH(bool, lateCueAudible);
    RunningCountdown countdown(Switches);

    countdown.start();
    countdown.waitUntil(0.5);
    const qsizetype beforeKlaxon = recorder->position();
    countdown.waitUntil(1.5);
    QVERIFY2(heard(RunningCountdown::KlaxonHz, beforeKlaxon, recorder->position()) >=
                 RunningCountdown::CueWindows,
             "the klaxon at 1 s was not heard before the fault");

    countdown.waitUntil(FaultAt);
    switch (fault) {
    case Fault::Killed:
        server.kill();
        recorder.reset();
        break;
    case Fault::Frozen:
        server.freeze();
        break;
    case Fault::Unanswered:
        relay->hold();
        break;
    }
    countdown.waitUntil(BackAt);
    switch (fault) {
    case Fault::Killed: {
        const QString error = server.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        recorder = std::make_unique<SinkRecorder>(server.sink(), server.address());
        const QString recording = recorder->start();
        QVERIFY2(recording.isEmpty(), qPrintable(recording));
        break;
    }
    case Fault::Frozen:
        server.thaw();
        break;
    case Fault::Unanswered:
        relay->letGo();
        break;
    }
    const qsizetype back = recorder->position();
    countdown.waitUntil(5.9);
    // The server goes on with what it was asked for while away: the ding of
    // 3 s, whose second is long over. (A killed server forgets it.)
    const qsizetype late = heard(RunningCountdown::DingHz, back, recorder->position());
    if (!lateCueAudible)
        QVERIFY2(late <= CutOffWindows,
                 qPrintable(QStringLiteral("the ding asked for at 3 s sounded for %1 ms after the "
                                           "server came back")
                                .arg(late * 10)));

    // Then the cues sound again.
    countdown.waitUntil(8.5);
    const qsizetype beforeDing = recorder->position();
    countdown.waitUntil(9.6);
    const qsizetype ding = heard(RunningCountdown::DingHz, beforeDing, recorder->position());
    countdown.stop();

    QVERIFY2(countdown.outOfPhase.isEmpty(), qPrintable(countdown.outOfPhase.join(u'\n')));
    QVERIFY2(countdown.labelsChecked >= 8,
             qPrintable(QStringLiteral("only %1 readings of the label came between two ticks")
                            .arg(countdown.labelsChecked)));
    // Half a second is the countdown's own margin: a longer stall could show a
    // count late.
    QVERIFY2(
        countdown.longestStall() < 500,
        qPrintable(
            QStringLiteral("the event loop stood still for %1 ms").arg(countdown.longestStall())));
    QCOMPARE(countdown.messages(), QStringList());
    QVERIFY2(
        ding >= RunningCountdown::CueWindows,
        qPrintable(QStringLiteral("the ding at 9 s sounded for %1 ms of 300 ms").arg(ding * 10)));
}

QTEST_MAIN(TestSoundFaults)
#include "tst_soundfaults.moc"
