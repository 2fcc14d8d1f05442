#pragma once

#include "app/windowregistry.h"
#include "ui_frmmapchoose.h"

#include <QStringView>
#include <QWidget>
#include <span>

// The map chooser: the presets of the chosen game mode in one sorted,
// editable combo box. Picking or typing a preset makes its two periods the
// default spawn times and loads the enemy's into the main window.
class frmMapchoose : public QWidget, public Form, public Ui::frmMapchoose
{
    Q_OBJECT

public:
    frmMapchoose();

    // Applies the preset text of the combo box: its fields 2 and 4 become the
    // Allies and Axis default spawn times, then the enemy's goes to the main
    // window. A text of fewer than five fields changes nothing.
    void ApplyPreset();

    void cmdOk_Click();

protected:
    void formLoad() override;
    void formUnload() override;
    void showEvent(QShowEvent *event) override;

private:
    void fillList(std::span<const QStringView> presets);

    bool m_placed = false;
};
