#pragma once

#include "ui_frmsplashscreenimg.h"
#include "windows/windowregistry.h"

#include <QWidget>

// The window the program opens on. Loading it makes sure only one instance
// runs; "Start" goes on to the map chooser, "Exit" leaves.
class frmSplashscreenIMG : public QWidget, public Form, public Ui::frmSplashscreenIMG
{
    Q_OBJECT

public:
    frmSplashscreenIMG();

    void cmdTry_Click();
    void cmdExit_Click();

protected:
    void formLoad() override;
};
