#pragma once

#include "app/windowregistry.h"
#include "ui_frmmain.h"

#include <QMainWindow>

#include <array>

class DeadlineTimer;
class VBHotKey;

// The main window: the team, the spawn time, the countdown and its controls.
// Other windows reach its controls directly, as they are the program's state.
class frmMain : public QMainWindow, public Form, public Ui::frmMain
{
    Q_OBJECT

public:
    frmMain();

    // The countdown's timer: enabled while the countdown runs.
    DeadlineTimer *SpawnTimer;

    // System-wide hotkeys, watched while this window is loaded, hidden or not:
    // Insert, Page Up and Home run Start, Stop and Reset; keypad divide
    // switches the team.
    VBHotKey *VBHotKeyStart;
    VBHotKey *VBHotKeyStop;
    VBHotKey *VBHotKeyReset;
    VBHotKey *VBHotKeyTeam;

    void cmdStart_Click();
    void cmdStop_Click();
    void cmdReset_Click();

    bool optionsMenuEnabled() const;

    // Copies the enemy team's default spawn time into the spawn time box.
    void RefreshEnemySpawnTime();

    // Unloads every window in the exit order, the main window last, and ends
    // the program.
    void UnloadAllAndEnd();

protected:
    // Any closing of the main window leaves the program.
    void formUnload() override;

private:
    void mnuExit_Click();
    void optAlliesTeam_Click();
    void optAxisTeam_Click();
    void VBHotKeyTeam_HotkeyPressed();
    void cmdShowHKI_Click();
    void mnuHowToUse_Click();
    void mnuAboutVorlent_Click();
    void txtNewSpawnTime_Change();
    void SpawnTimer_Timer(int dueTicks);
    void stopCountdownWithMessage(const QString &text, const QString &title);
    void setOptionsMenuEnabled(bool enabled);
    std::array<int, 5> warningSwitches() const;
};
