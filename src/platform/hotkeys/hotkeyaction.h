#pragma once

#include <QStringView>
#include <optional>
#include <span>

// What a hotkey does in the program. Each action has one hotkey control in a
// window, known by the key the control was designed with; every source of
// presses (the keyboard, the desktop's shortcuts, commands sent to the
// running program) reaches the action through that control, so all of them
// follow the same rules.
enum class HotkeyAction
{
    Start,
    Stop,
    Reset,
    SwitchTeam,
    NextMap,
};

struct HotkeyActionInfo
{
    HotkeyAction action;
    QStringView name;        // in commands and desktop shortcut settings: "switch-team"
    QStringView description; // for people: "Switch your team"
    int vkey;                // the control's key, a Windows virtual-key code
};

// Every action, in the order the program lists them.
std::span<const HotkeyActionInfo> hotkeyActions();

const HotkeyActionInfo &hotkeyActionInfo(HotkeyAction action);
std::optional<HotkeyAction> hotkeyActionNamed(QStringView name);
