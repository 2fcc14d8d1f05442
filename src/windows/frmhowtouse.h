#pragma once

#include "ui_frmhowtouse.h"
#include "windows/windowregistry.h"

#include <QWidget>

// Shows the how-to-use file of the program folder. The main window's
// "How to use" opens it and fills txtInfo.
class frmHowToUse : public QWidget, public Form, public Ui::frmHowToUse
{
    Q_OBJECT

public:
    frmHowToUse();

    // Shows the window, then reads "HowtouseVorlent.txt" of the program folder into it,
    // afresh at every opening.
    static void showFile();

private:
    void cmdExit_Click();
};
