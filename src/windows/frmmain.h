#pragma once

#include "platform/sound/programcues.h"
#include "settings/overlaysettings.h"
#include "ui_frmmain.h"
#include "windows/windowregistry.h"

#include <QMainWindow>
#include <array>
#include <utility>

class Countdown;
class DeadlineTimer;
class MatchSetup;
class VBHotKey;
enum class StopReason;
enum class Team;

// The main window: the team, the spawn time, the countdown and its controls.
// The countdown itself is a Countdown object; the window shows what it tells
// and forwards its buttons, menu items and hotkeys to it. What the windows
// share (the team, the options, the last preset) is its MatchSetup, which it
// fills from the store when it loads and hands on to the countdown.
class frmMain : public QMainWindow, public Form, public Ui::frmMain
{
    Q_OBJECT

public:
    frmMain();

    // The countdown's timer: enabled while the countdown runs.
    DeadlineTimer *SpawnTimer;

    // System-wide hotkeys, watched while this window is loaded, hidden or not:
    // by default Insert, Page Up and Home run Start, Stop and Reset, and
    // keypad divide switches the team. The user may bind keys to the others:
    // turning the other hotkeys off and on (for typing in the game's chat),
    // and moving the countdown a second later or earlier.
    VBHotKey *VBHotKeyStart;
    VBHotKey *VBHotKeyStop;
    VBHotKey *VBHotKeyReset;
    VBHotKey *VBHotKeyTeam;
    VBHotKey *VBHotKeyOnOff;
    VBHotKey *VBHotKeyNudgeLater;
    VBHotKey *VBHotKeyNudgeEarlier;
    VBHotKey *VBHotKeyOverlay;

    Countdown *countdown() const { return m_countdown; }
    MatchSetup *setup() const { return m_setup; }

    void cmdStart_Click();
    void cmdStop_Click();
    void cmdReset_Click();

    bool optionsMenuEnabled() const;

    // Copies the enemy team's default spawn time into the spawn time box.
    void RefreshEnemySpawnTime();

    // Unloads every window in the exit order, the main window last, and ends
    // the program.
    void UnloadAllAndEnd();

    // Turns the countdown over games on or off, as the Options menu's "Show
    // countdown over games" does; also while counting, when that menu cannot
    // be opened. Where the overlay is not available it only says why, once.
    void toggleOverlay();

protected:
    // Reads the countdown's options, and shows the countdown over games when
    // the stored choice says so.
    void formLoad() override;
    // Any closing of the main window leaves the program.
    void formUnload() override;

private:
    void mnuExit_Click();
    void optAlliesTeam_Click();
    void optAxisTeam_Click();
    void chooseTeam(Team team);
    void VBHotKeyTeam_HotkeyPressed();
    void VBHotKeyOnOff_HotkeyPressed();
    void cmdShowHKI_Click();
    void mnuHowToUse_Click();
    void txtNewSpawnTime_Change();
    void countdownStopped(StopReason reason);
    void mnuOverlay_Click();
    void reloadOverlay();
    // The layout submenu's items and their choices.
    std::array<std::pair<QAction *, OverlayCorner>, 6> overlayCornerItems() const;
    std::array<std::pair<QAction *, OverlaySize>, 3> overlaySizeItems() const;
    void setInputEnabled(bool enabled);
    void showHotkeyNotice();

    ProgramCues m_cues;
    Countdown *m_countdown;
    MatchSetup *m_setup;
};
