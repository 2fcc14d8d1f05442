#include "application.h"
#include "shippedfonts.h"

#include "artwork/artwork.h"
#include "programinfo.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QStyleFactory>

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
