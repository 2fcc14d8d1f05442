#pragma once

#include "ui_frmoptionsmenu.h"
#include "windows/windowregistry.h"

#include <QPointer>
#include <QWidget>
#include <array>

class MatchSetup;
struct CountdownOptions;

// The options window: the five warning switches and the default spawn times
// of both teams. While it is loaded its controls are the live settings: it
// publishes them to the main window's MatchSetup when it loads and at every
// change, saved or not, and shows the defaults that a preset sets there. Each
// default is written to the store as its box changes; the switches only by
// "Save".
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
    void publishSwitches();

    // Set once the load has shown the stored values.
    QPointer<MatchSetup> m_setup;
};
