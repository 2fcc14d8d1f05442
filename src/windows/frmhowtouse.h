#pragma once

#include "app/windowregistry.h"
#include "ui_frmhowtouse.h"

#include <QWidget>

// Shows the how-to-use file of the program folder. The main window's
// "How to use" opens it and fills txtInfo.
class frmHowToUse : public QWidget, public Form, public Ui::frmHowToUse
{
    Q_OBJECT

public:
    frmHowToUse();

private:
    void cmdExit_Click();
};
