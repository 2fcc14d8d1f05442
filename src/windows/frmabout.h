#pragma once

#include "ui_frmabout.h"
#include "windows/windowregistry.h"

#include <QDialog>

// The About window: fixed texts. "Ok, done" (also Enter and Esc) hides it and
// it stays loaded; its title-bar button unloads it.
class frmAbout : public QDialog, public Form, public Ui::frmAbout
{
    Q_OBJECT

public:
    frmAbout();

    // Esc presses "Ok, done".
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cmdOK_Click();
};
