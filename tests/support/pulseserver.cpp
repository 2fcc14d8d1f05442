#include "pulseserver.h"

#include <QDeadlineTimer>
#include <QTest>
#include <csignal>

PulseServer::PulseServer(const QString &sink) : sinkName(sink)
{
    server.setProcessChannelMode(QProcess::MergedChannels);
}

PulseServer::~PulseServer()
{
    stop();
}

QString PulseServer::start()
{
    if (!folder.isValid())
        return QStringLiteral("no folder for the server: ") + folder.errorString();
    // Everything the server keeps goes into its folder, which belongs to
    // whoever runs the test (root's own folders may not be writable for it).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("HOME"), folder.path());
    // No session bus: PulseAudio takes the name org.PulseAudio1 on its bus and
    // ends at once when that name is taken, as it is by the test command's
    // server and by every other test's. An address that leads nowhere, rather
    // than none, which libdbus would answer by launching a bus for the display.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("no-bus")));
    server.setProcessEnvironment(environment);
    server.start(
        QStringLiteral("pulseaudio"),
        {QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
         QStringLiteral("--disable-shm=yes"), QStringLiteral("--use-pid-file=no"),
         QStringLiteral("--system=no"),
         QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") +
             socketPath(),
         QStringLiteral("--load=module-null-sink sink_name=%1 rate=48000 channels=2").arg(sinkName),
         QStringLiteral("--load=module-always-sink")});
    if (!server.waitForStarted())
        return QStringLiteral("cannot run pulseaudio: ") + server.errorString();

    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && server.state() == QProcess::Running) {
        if (runQuietly(QStringLiteral("pactl"),
                       {QStringLiteral("--server=") + address(), QStringLiteral("info")}) == 0)
            return QString();
        QTest::qWait(50);
    }
    return QStringLiteral("pulseaudio did not come up: ") +
           QString::fromLocal8Bit(server.readAll()).trimmed();
}

void PulseServer::stop()
{
    if (server.state() == QProcess::NotRunning)
        return;
    thaw();
    server.terminate();
    waitForEnd();
}

void PulseServer::kill()
{
    if (server.state() == QProcess::NotRunning)
        return;
    server.kill();
    waitForEnd();
    frozen = false;
}

void PulseServer::freeze()
{
    if (server.state() != QProcess::NotRunning && ::kill(server.processId(), SIGSTOP) == 0)
        frozen = true;
}

void PulseServer::thaw()
{
    if (frozen && server.state() != QProcess::NotRunning)
        ::kill(server.processId(), SIGCONT);
    frozen = false;
}

void PulseServer::waitForEnd()
{
    if (!server.waitForFinished(5000)) {
        server.kill();
        server.waitForFinished();
    }
}

int PulseServer::runQuietly(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return -1;
    const QDeadlineTimer deadline(5000);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(10);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
