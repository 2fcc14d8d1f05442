#include "frmhotkeyinfo.h"

#include "platform/programfolder.h"

frmHotkeyInfo::frmHotkeyInfo()
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    txtHotkeyInfo->setFocus();
    connect(cmdExit, &QPushButton::clicked, this, &frmHotkeyInfo::cmdExit_Click);
}

void frmHotkeyInfo::cmdExit_Click()
{
    WindowRegistry::current().unload<frmHotkeyInfo>();
}

void frmHotkeyInfo::showFile()
{
    WindowRegistry::current().show<frmHotkeyInfo>();
    form<frmHotkeyInfo>()->txtHotkeyInfo->loadTextFile(
        programFile(programFolder(), u"\\HotKeyInfo.txt"));
}
