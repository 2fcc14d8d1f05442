#pragma once

#include "ui_frmoptionsmenu.h"
#include "windows/windowregistry.h"

#include <QWidget>
#include <array>

struct CountdownOptions;

// The options window: the five warning switches and the default spawn times
// of both teams. Its controls are the live settings: it publishes them to the
// main window's countdown when it loads and at every change, saved or not.
// The store only carries them from one run to the next.
class frmOptionsmenu : public QWidget, public Form, public Ui::frmOptionsmenu
{
    Q_OBJECT

public:
    frmOptionsmenu();

    // Check1 to Check5, the warnings at 10, 5, 3, 2 and 1 seconds.
    std::array<CheckBox *, 5> checkBoxes() const;

    // What the controls hold now.
    CountdownOptions options() const;

    void Saveoptions_Click();
    void Installdef_Click();

protected:
    void formLoad() override;
    void formUnload() override;

private:
    void txtAlliesSpawndef_Change();
    void txtAxisSpawndef_Change();
    void publish();

    bool m_loaded = false;
};
