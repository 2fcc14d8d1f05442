#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// An X server of a test's own (Xvfb on a free display), bare or with a light
// window manager (openbox with a configuration of its own), for tests of what
// the desktop does to the program's windows: placing them, giving them the
// focus. Both end with this object.
class PrivateDisplay
{
public:
    enum class WindowManager
    {
        None,
        Openbox,
    };

    explicit PrivateDisplay(WindowManager windowManager);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;

    // Empty once the server runs (and the window manager has taken the
    // screen); otherwise says why not.
    const QString &problem() const { return m_problem; }

    // ":N", for DISPLAY.
    const QString &name() const { return m_name; }

private:
    bool startServer();
    bool startWindowManager();

    QTemporaryDir m_folder;
    QProcess m_server;
    QProcess m_windowManager;
    QString m_name;
    QString m_problem;
};
