/*
 * Runs Xvfb and, when asked, openbox as child processes, and ends both in the destructor. The
 * window manager is started only once the server is up, because it needs the display name that
 * startServer() reads from Xvfb. Each start step waits until the program answers or exits, and
 * leaves the reason in m_problem when it fails.
 */
#include "privatedisplay.h"

#include "xdotool.h"

#include <QFile>

namespace {

// Focus and placement as openbox does them out of the box; no menus, no
// key bindings, nothing else of the machine's own configuration.
constexpr char openboxConfiguration[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
</openbox_config>
)";

void endProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // A process that does not end on request is killed after the timeout, so a hung one cannot
    // outlive the object that started it.
    if (!process.waitForFinished(DriverTimeoutMs)) {
        process.kill();
        process.waitForFinished(DriverTimeoutMs);
    }
}

} // namespace

PrivateDisplay::PrivateDisplay(WindowManager windowManager)
{
    if (startServer() && windowManager == WindowManager::Openbox)
        startWindowManager();
}

PrivateDisplay::~PrivateDisplay()
{
    // The window manager ends first, while its display still exists.
    endProcess(m_windowManager);
    endProcess(m_server);
}

bool PrivateDisplay::startServer()
{
    // Xvfb picks a free display itself and writes its number to its
    // standard output once it accepts clients.
    m_server.start(QStringLiteral("Xvfb"),
                   {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    QByteArray number;
    // The number may arrive in pieces, so output is gathered up to the newline: "12\n" becomes
    // ":12". An exit of Xvfb ends the wait as well, which is why the newline is tested again
    // below.
    const bool started = waitUntil([&] {
        number += m_server.readAllStandardOutput();
        return number.endsWith('\n') || m_server.state() == QProcess::NotRunning;
    });
    if (!started || !number.endsWith('\n')) {
        m_problem = QStringLiteral("Xvfb did not start: ") +
                    QString::fromLocal8Bit(m_server.readAllStandardError());
        return false;
    }
    m_name = u':' + QString::fromLatin1(number.trimmed());
    return true;
}

bool PrivateDisplay::startWindowManager()
{
    const QString configuration = m_folder.filePath(QStringLiteral("rc.xml"));
    QFile file(configuration);
    if (!file.open(QIODevice::WriteOnly) || file.write(openboxConfiguration) < 0) {
        m_problem = QStringLiteral("cannot write ") + configuration;
        return false;
    }
    file.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_folder.path());
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.start(QStringLiteral("openbox"), {"--config-file", configuration});

    // The window manager has taken the screen once it names itself on the
    // root window.
    QProcess xprop;
    xprop.setProcessEnvironment(environment);
    const bool running = waitUntil([&] {
        // An exit ends the wait early instead of using up the timeout; the state check after the
        // loop tells it from success.
        if (m_windowManager.state() == QProcess::NotRunning)
            return true;
        xprop.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
        xprop.waitForFinished(DriverTimeoutMs);
        // While the property is not set, xprop prints no window id, and the next round asks again.
        return xprop.readAllStandardOutput().contains("window id");
    });
    if (!running || m_windowManager.state() == QProcess::NotRunning) {
        m_problem = QStringLiteral("openbox did not start: ") +
                    QString::fromLocal8Bit(m_windowManager.readAllStandardError());
        return false;
    }
    return true;
}
