#include "application.h"
#include "shippedfonts.h"

#include "artwork/artwork.h"
#include "programinfo.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QStyleFactory>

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

void setUpApplication(QApplication &app)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlent"));
    QCoreApplication::setApplicationName(QStringLiteral("Vorlent"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VORLENT_VERSION));
    // Desktops find the program's menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(VORLENT_APP_ID));
    // Windows end the program through the window registry, not by closing.
    app.setQuitOnLastWindowClosed(false);

    // The windows name the fonts they were designed with; free look-alikes
    // stand in where those are not installed.
    addShippedFonts();
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    // Every window carries the 32 px icon; the larger renders are installed
    // for the desktop and never drawn at start-up.
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(programIcon())));
}
