#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A PulseAudio server of a test's own, with one null sink, listening on a
// socket in a folder of its own, on no session bus. The test starts it, stops
// it, kills it or freezes it, and starts it again on the same socket. It runs
// as the user the test runs as.
class PulseServer
{
public:
    explicit PulseServer(const QString &sink);
    ~PulseServer();
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;

    // "unix:" and the socket's path, for PULSE_SERVER or a client's --server.
    QString address() const { return QStringLiteral("unix:") + socketPath(); }
    QString socketPath() const { return folder.filePath(QStringLiteral("native")); }
    QString sink() const { return sinkName; }
    bool isRunning() const { return server.state() != QProcess::NotRunning; }

    // Starts the server and waits, with the event loop running, until it
    // answers. Empty when it does; otherwise says why not.
    QString start();
    // Ends it as a user would; a frozen server is thawed first.
    void stop();
    // Ends it at once (SIGKILL): its clients lose their connection and its
    // socket file stays behind, as after a crash.
    void kill();
    // Stops it without ending it (SIGSTOP): connections stay open but
    // nothing answers; thaw() lets it go on (SIGCONT).
    void freeze();
    void thaw();

private:
    // Runs a command to its end without holding up the event loop.
    static int runQuietly(const QString &program, const QStringList &arguments);
    void waitForEnd();

    QTemporaryDir folder;
    QString sinkName;
    QProcess server;
    bool frozen = false;
};
