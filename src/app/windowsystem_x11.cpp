// The window system on Linux and other X11 systems: Qt's X11 platform, tuned,
// and a display to show the windows on.

#include "application.h"

#include <QString>

void setUpWindowSystem()
{
    // On X11 Qt hands each repaint to the server in shared memory and then
    // waits for the server's completion event: two thread wake-ups for every
    // second the countdown repaints its label. The windows are small, so the
    // pixels go through the connection itself, which needs no answer. A
    // choice already made in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // On a Wayland session with XWayland, Qt would choose its Wayland
    // platform where that is installed, which cannot see keys system-wide.
    // Through XWayland the keys still reach the program while an X11 window
    // (most games) is in front. A platform named by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

QString windowSystemProblem()
{
    // The first platform Qt tries; it starts on X11 when none is named.
    const QString platform =
        qEnvironmentVariable("QT_QPA_PLATFORM").section(u';', 0, 0).section(u':', 0, 0);
    const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY");
    if ((platform == u"xcb" && noDisplay) ||
        (platform.isEmpty() && noDisplay && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
        return QStringLiteral("Vorlent needs a desktop to show its windows, and there is none: "
                              "DISPLAY is not set.");
    return {};
}
