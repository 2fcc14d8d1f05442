#pragma once

#include "app/windowregistry.h"
#include "ui_frmoptionsmenu.h"

#include <QWidget>
#include <array>

// The options window: the five warning switches and the default spawn times
// of both teams. Its controls are the live settings that the countdown, the
// team choice and the map presets read and set; the store only carries them
// from one run to the next.
class frmOptionsmenu : public QWidget, public Form, public Ui::frmOptionsmenu
{
    Q_OBJECT

public:
    frmOptionsmenu();

    // Check1 to Check5, the warnings at 10, 5, 3, 2 and 1 seconds.
    std::array<CheckBox *, 5> checkBoxes() const;

    void Saveoptions_Click();
    void Installdef_Click();

protected:
    void formLoad() override;

private:
    void txtAlliesSpawndef_Change();
    void txtAxisSpawndef_Change();
};
