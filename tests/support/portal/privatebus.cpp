/*
 * Runs a dbus-daemon as a child process, with its configuration, socket and service folder in a
 * temporary folder. The constructor does the whole start and leaves a reason in m_error if a step
 * fails, so callers check error() before using the bus. Later queries share one named Qt
 * connection, which the destructor closes before it ends the daemon.
 */
#include "privatebus.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

PrivateBus::PrivateBus()
{
    QDir(m_folder.path()).mkdir(QStringLiteral("services"));
    QFile config(m_folder.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write the bus configuration");
        return;
    }
    // The policy lets any client own any name and send to any other, so tests can stand in for
    // desktop services.
    config.write(QStringLiteral(
                     "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                     "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig>\n"
                     "  <type>session</type>\n"
                     "  <listen>unix:path=%1</listen>\n"
                     "  <auth>EXTERNAL</auth>\n"
                     "  <servicedir>%2</servicedir>\n"
                     "  <policy context=\"default\">\n"
                     "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                     "    <allow eavesdrop=\"true\"/>\n"
                     "    <allow own=\"*\"/>\n"
                     "  </policy>\n"
                     "</busconfig>\n")
                     .arg(m_folder.filePath(QStringLiteral("bus")),
                          m_folder.filePath(QStringLiteral("services")))
                     .toUtf8());
    // Closing writes out the buffered text, which the daemon must find when it starts.
    config.close();
    // --nofork keeps the daemon as this QProcess's own child, so that it can be stopped later. The
    // printed address is what the wait below is for.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config.fileName(),
                    QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                    QStringLiteral("--print-address")});
    if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10000)) {
        m_error = QStringLiteral("dbus-daemon did not start: %1")
                      .arg(QString::fromLocal8Bit(m_daemon.readAllStandardError()));
        return;
    }
    m_address = QString::fromLatin1(m_daemon.readLine()).trimmed();
    // Qt keeps connections by name, so deriving it from the address keeps several buses apart.
    m_connectionName = QStringLiteral("test-bus-") + m_address;
    if (!connection().isConnected())
        m_error = QStringLiteral("cannot connect to the bus at %1").arg(m_address);
}

PrivateBus::~PrivateBus()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        // The daemon gets 5 s to end by itself before it is killed; the last wait collects the
        // killed process.
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

QDBusConnection PrivateBus::connection() const
{
    // The first call opens the connection; later ones get the same one back by its name.
    return QDBusConnection::connectToBus(m_address, m_connectionName);
}

QProcessEnvironment PrivateBus::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    return base;
}

// Returns the unique name of the owner, such as ":1.5". A failed call looks like a name without an
// owner.
QString PrivateBus::ownerOf(const QString &name) const
{
    const QDBusReply<QString> owner = connection().interface()->serviceOwner(name);
    return owner.isValid() ? owner.value() : QString();
}

bool PrivateBus::waitForOwner(const QString &name, bool owned, int ms) const
{
    QElapsedTimer clock;
    clock.start();
    // Loops while the state is the wrong one: with owned true, a missing owner makes both sides
    // true and the wait goes on.
    while (ownerOf(name).isEmpty() == owned) {
        if (clock.hasExpired(ms))
            return false;
        // qWait keeps the event loop of the test running between the polls.
        QTest::qWait(20);
    }
    return true;
}
