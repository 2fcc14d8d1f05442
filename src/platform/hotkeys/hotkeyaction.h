#pragma once

#include "keys/keychord.h"

#include <QStringView>
#include <optional>
#include <span>

// What a hotkey does in the program. Each action has one hotkey control in a
// window; every source of presses (the keyboard, the desktop's shortcuts,
// commands sent to the running program) reaches the action through that
// control, so all of them follow the same rules.
enum class HotkeyAction
{
    Start,
    Stop,
    Reset,
    SwitchTeam,
    NextMap,
    // Unbound until the user gives them a key.
    ToggleHotkeys, // pauses and resumes every other hotkey, for typing in the game's chat
    NudgeLater,    // the countdown's spawn one second later
    NudgeEarlier,  // and one second earlier
    ToggleOverlay, // shows and hides the countdown over games
};

struct HotkeyActionInfo
{
    HotkeyAction action;
    QStringView name;        // in commands, desktop shortcut settings and the settings file
    QStringView description; // for people: "Switch your team"
    int vkey;                // the key the control was designed with, a Windows
                             // virtual-key code; 0 for none
    KeyChord defaultKey;     // the key it is bound to until the user changes it
};

// Every action, in the order the program lists them.
std::span<const HotkeyActionInfo> hotkeyActions();

const HotkeyActionInfo &hotkeyActionInfo(HotkeyAction action);
std::optional<HotkeyAction> hotkeyActionNamed(QStringView name);
