#pragma once

#include "ui_frmhotkeyinfo.h"
#include "windows/windowregistry.h"

#include <QWidget>

class QLabel;

// Shows the hotkey information file of the program folder. The main window's
// "Show Hotkey Info" opens it and fills txtHotkeyInfo.
class frmHotkeyInfo : public QWidget, public Form, public Ui::frmHotkeyInfo
{
    Q_OBJECT

public:
    frmHotkeyInfo();

    // Shows the window, then reads "HotKeyInfo.txt" of the program folder into it,
    // afresh at every opening.
    static void showFile();

    // Below the file: the keys that the desktop bound, and what the user
    // should know when the hotkeys act only in part.
    QLabel *lblDesktopKeys;

private:
    void cmdExit_Click();
    void showDesktopKeys();
};
