/*
 * Runs the portal frontend and a test back end as two child processes on a given private bus, and
 * steers the back end over D-Bus. A temporary folder supplies the frontend's whole surroundings:
 * portal description, home, runtime folder and log. Starting a process counts as done when its
 * well-known name has an owner on the bus. The back end should be up before the frontend calls on
 * it, and after that the control methods act on the sessions it holds.
 */
#include "testportal.h"

#include "privatebus.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const QString BackendName = QStringLiteral("org.freedesktop.impl.portal.desktop.vorlenttest");
const QString ControlPath = QStringLiteral("/org/vorlent/TestPortal");
const QString ControlInterface = QStringLiteral("org.vorlent.TestPortal");
const QString PortalName = QStringLiteral("org.freedesktop.portal.Desktop");

// Returns at once for a process that never started or has ended. Otherwise it asks first and kills
// after 5 s, so a call can take up to about 10 s.
void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
}

} // namespace

const QString TestPortal::FrontendProgram = QStringLiteral("/usr/libexec/xdg-desktop-portal");

// The bus is kept by reference and must outlive this object. The folder "none" stays empty: it is
// what the frontend is shown when no back end is to be offered.
TestPortal::TestPortal(PrivateBus &bus) : m_bus(bus)
{
    QDir folder(m_folder.path());
    folder.mkpath(QStringLiteral("portals"));
    folder.mkpath(QStringLiteral("none"));
    folder.mkpath(QStringLiteral("home"));
    folder.mkpath(QStringLiteral("runtime"));
    // A runtime folder has to be accessible to its owner alone.
    QFile::setPermissions(m_folder.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile portal(m_folder.filePath(QStringLiteral("portals/vorlenttest.portal")));
    if (portal.open(QIODevice::WriteOnly)) {
        // DBusName must equal BackendName, and UseIn must match the XDG_CURRENT_DESKTOP set in
        // launchFrontend(); otherwise the frontend would not pick this back end.
        portal.write("[portal]\n"
                     "DBusName=org.freedesktop.impl.portal.desktop.vorlenttest\n"
                     "Interfaces=org.freedesktop.impl.portal.GlobalShortcuts;\n"
                     "UseIn=vorlenttest\n");
    }
}

// The frontend goes first, as it is the one that calls the back end.
TestPortal::~TestPortal()
{
    stopFrontend();
    stopBackend();
}

bool TestPortal::startBackend(const QStringList &options)
{
    m_backend.setProcessEnvironment(m_bus.environment());
    m_backend.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_backend.start(QStringLiteral(VORLENT_TEST_PORTAL_BACKEND), options);
    // The back end takes its name after exporting its objects, so an owner means that calls will
    // be answered.
    if (!m_bus.waitForOwner(BackendName)) {
        m_error = QStringLiteral("the test back end did not start");
        return false;
    }
    return true;
}

// Returns as soon as the process is launched; the caller must wait for PortalName, in the way that
// suits a first start or a takeover.
std::unique_ptr<QProcess> TestPortal::launchFrontend(Offer offer, const QStringList &options)
{
    // Only what the frontend needs, so nothing of the machine's desktop
    // reaches it.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), m_folder.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       m_folder.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    environment.insert(QStringLiteral("XDG_DESKTOP_PORTAL_DIR"),
                       m_folder.filePath(offer == Offer::GlobalShortcuts ? QStringLiteral("portals")
                                                                         : QStringLiteral("none")));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("vorlenttest"));
    auto frontend = std::make_unique<QProcess>();
    frontend->setProcessEnvironment(environment);
    frontend->setProcessChannelMode(QProcess::MergedChannels);
    // Appending keeps the output of earlier frontends, so after a replacement the log tells the
    // story of both.
    frontend->setStandardOutputFile(m_folder.filePath(QStringLiteral("frontend.log")),
                                    QIODevice::Append);
    frontend->start(FrontendProgram, QStringList{QStringLiteral("--verbose")} + options);
    return frontend;
}

bool TestPortal::startFrontend(Offer offer)
{
    m_frontend = launchFrontend(offer, {});
    // Any owner satisfies this wait, so a frontend that still runs should be stopped first.
    if (!m_bus.waitForOwner(PortalName)) {
        m_error = QStringLiteral("the portal frontend did not start: ") + frontendLog();
        return false;
    }
    return true;
}

bool TestPortal::replaceFrontend()
{
    // Both frontends use the same well-known name, so the takeover shows only in the unique name
    // behind it, for example when ":1.3" gives way to ":1.7".
    const QString before = m_bus.ownerOf(PortalName);
    std::unique_ptr<QProcess> replacement =
        launchFrontend(Offer::GlobalShortcuts, {QStringLiteral("--replace")});
    const bool replaced = QTest::qWaitFor(
        [&] { return !m_bus.ownerOf(PortalName).isEmpty() && m_bus.ownerOf(PortalName) != before; },
        10000);
    // The old frontend ends once it has lost the name.
    if (m_frontend && !m_frontend->waitForFinished(5000))
        stopFrontend();
    // Assigning destroys the old QProcess, which would kill a process still running, so this comes
    // after the old one has ended.
    m_frontend = std::move(replacement);
    if (!replaced)
        m_error = QStringLiteral("the new portal frontend did not take over: ") + frontendLog();
    return replaced;
}

void TestPortal::stopFrontend()
{
    if (m_frontend)
        stop(*m_frontend);
}

void TestPortal::stopBackend()
{
    stop(m_backend);
}

// Blocks until the back end has sent its signals and replied. The frontend passes them on by
// itself, so the program under test may get them later than this returns.
quint64 TestPortal::press(const QString &id, const QString &toSession)
{
    const QDBusReply<qulonglong> reply = m_bus.connection().call(
        QDBusMessage::createMethodCall(BackendName, ControlPath, ControlInterface,
                                       QStringLiteral("Press"))
        << id << toSession);
    return reply.isValid() ? reply.value() : 0;
}

// The empty second argument selects all open sessions; it must still be sent, since the method
// takes two strings.
QDBusPendingCall TestPortal::pressLater(const QString &id)
{
    return m_bus.connection().asyncCall(QDBusMessage::createMethodCall(BackendName, ControlPath,
                                                                       ControlInterface,
                                                                       QStringLiteral("Press"))
                                        << id << QString());
}

// The reply carries nothing, but waiting for it means that the back end has already sent
// ShortcutsChanged.
void TestPortal::rebind(const QString &id, const QString &trigger)
{
    m_bus.connection().call(QDBusMessage::createMethodCall(BackendName, ControlPath,
                                                           ControlInterface,
                                                           QStringLiteral("Rebind"))
                            << id << trigger);
}

void TestPortal::closeSessions()
{
    m_bus.connection().call(QDBusMessage::createMethodCall(
        BackendName, ControlPath, ControlInterface, QStringLiteral("CloseSessions")));
}

// The placeholder tells a back end that did not answer from one that has received no calls, which
// gives an empty list.
QStringList TestPortal::calls()
{
    const QDBusReply<QStringList> reply = m_bus.connection().call(QDBusMessage::createMethodCall(
        BackendName, ControlPath, ControlInterface, QStringLiteral("Calls")));
    return reply.isValid() ? reply.value() : QStringList{QStringLiteral("(no answer)")};
}

// Can be read while the frontend runs and then holds what has been written so far; it is empty if
// no log can be opened.
QString TestPortal::frontendLog()
{
    QFile log(m_folder.filePath(QStringLiteral("frontend.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}
