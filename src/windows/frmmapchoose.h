#pragma once

#include "ui_frmmapchoose.h"
#include "windows/windowregistry.h"

#include <QStringView>
#include <QWidget>
#include <span>

class VBHotKey;
struct RotationStop;
struct SettingKey;

// The map chooser: the presets of the chosen game mode in one sorted,
// editable combo box. Picking or typing a preset makes its two periods the
// default spawn times and loads the enemy's into the main window.
class frmMapchoose : public QWidget, public Form, public Ui::frmMapchoose
{
    Q_OBJECT

public:
    frmMapchoose();

    // Applies the preset text of the combo box to the main window's
    // MatchSetup: its fields 2 and 4 become the Allies and Axis default spawn
    // times, and the main window loads the enemy's. A text of fewer than five
    // fields changes nothing.
    void ApplyPreset();

    void cmdOk_Click();

    // System-wide hotkey, keypad multiply: steps the rotation of the selected
    // game mode while this window is loaded, shown, minimised or hidden.
    VBHotKey *HKMapSwitch;

protected:
    void formLoad() override;
    void formUnload() override;
    void showEvent(QShowEvent *event) override;

private:
    void fillList(std::span<const QStringView> presets);
    void cbbChooseMap_Change();
    void cbbChooseMap_Click();
    void HKMapSwitch_HotkeyPressed();
    void stepRotation(std::span<const RotationStop> rotation, int position, const SettingKey &key);

    bool m_placed = false;
    // A change has applied the preset since the event loop last turned.
    bool m_appliedByChange = false;
};
