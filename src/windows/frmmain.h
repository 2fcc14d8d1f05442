#pragma once

#include "platform/sound/programcues.h"
#include "ui_frmmain.h"
#include "windows/windowregistry.h"

#include <QMainWindow>

class Countdown;
class DeadlineTimer;
class VBHotKey;
enum class StopReason;
enum class Team;

// The main window: the team, the spawn time, the countdown and its controls.
// The countdown itself is a Countdown object; the window shows what it tells
// and forwards its buttons, menu items and hotkeys to it.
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

    Countdown *countdown() const { return m_countdown; }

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
    void chooseTeam(Team team);
    void VBHotKeyTeam_HotkeyPressed();
    void cmdShowHKI_Click();
    void mnuHowToUse_Click();
    void txtNewSpawnTime_Change();
    void countdownStopped(StopReason reason);
    void setInputEnabled(bool enabled);
    void showHotkeyNotice();

    ProgramCues m_cues;
    Countdown *m_countdown;
};
