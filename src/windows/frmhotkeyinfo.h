#pragma once

#include "app/windowregistry.h"
#include "ui_frmhotkeyinfo.h"

#include <QWidget>

// Shows the hotkey information file of the program folder. The main window's
// "Show Hotkey Info" opens it and fills txtHotkeyInfo.
class frmHotkeyInfo : public QWidget, public Form, public Ui::frmHotkeyInfo
{
    Q_OBJECT

public:
    frmHotkeyInfo();

private:
    void cmdExit_Click();
};
