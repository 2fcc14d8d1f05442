/*
 * Shows a text file in a window reached through the window registry, which also unloads it when
 * the exit button is clicked.
 */
#include "frmhowtouse.h"

#include "platform/programfolder.h"

frmHowToUse::frmHowToUse()
{
    setupUi(this);
    // CustomizeWindowHint turns off the default title bar hints, so only those listed are
    // requested: close, but not minimize or maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    txtInfo->setFocus();
    connect(cmdExit, &QPushButton::clicked, this, &frmHowToUse::cmdExit_Click);
}

void frmHowToUse::cmdExit_Click()
{
    WindowRegistry::current().unload<frmHowToUse>();
}

void frmHowToUse::showFile()
{
    WindowRegistry::current().show<frmHowToUse>();
    form<frmHowToUse>()->txtInfo->loadTextFile(
        programFile(programFolder(), u"\\HowtouseVorlent.txt"));
}
