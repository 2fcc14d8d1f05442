#include "frmsplashscreenimg.h"

#include "artwork/artwork.h"
#include "platform/singleinstance.h"
#include "windows/frmmapchoose.h"
#include "windows/messagebox.h"

#include <QScreen>

frmSplashscreenIMG::frmSplashscreenIMG()
{
    setupUi(this);
    // No border and no title bar, so it cannot be moved; a splash window is
    // kept out of the task bar.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    Image1->setPixmap(QPixmap::fromImage(splashPicture()));
    cmdTry->setFocus();
    move(screen()->geometry().center() - rect().center());

    connect(cmdTry, &QPushButton::clicked, this, &frmSplashscreenIMG::cmdTry_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmSplashscreenIMG::cmdExit_Click);
}

void frmSplashscreenIMG::formLoad()
{
    if (anotherInstanceRunning()) {
        MsgBox(QStringLiteral("This program is already running !"), MsgBoxStyle::Critical,
               QStringLiteral("Error Vorlent - Already running"));
        WindowRegistry::current().end();
    }
}

void frmSplashscreenIMG::cmdTry_Click()
{
    // The chooser comes first, so a window of the program is loaded at every
    // moment and unloading this one does not end the program.
    WindowRegistry::current().show<frmMapchoose>();
    WindowRegistry::current().unload<frmSplashscreenIMG>();
}

void frmSplashscreenIMG::cmdExit_Click()
{
    WindowRegistry::current().unload<frmSplashscreenIMG>();
    WindowRegistry::current().end();
}
