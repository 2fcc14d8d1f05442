#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The hotkey actions by name, without Qt: the `vorlent` command reads this
// table to parse its options and to name the methods it calls, and must start
// without loading Qt. The program adds keys and Qt strings in
// platform/hotkeys/hotkeyaction.h.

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

struct HotkeyActionName
{
    HotkeyAction action;
    std::string_view name;        // in commands, desktop shortcut settings and the settings file
    std::string_view method;      // on the session bus
    std::string_view description; // for people: "Switch your team"
};

// Every action, in the order the program lists them.
inline constexpr std::array<HotkeyActionName, 9> hotkeyActionNames{{
    {HotkeyAction::Start, "start", "Start", "Start the countdown"},
    {HotkeyAction::Stop, "stop", "Stop", "Stop the countdown"},
    {HotkeyAction::Reset, "reset", "Reset", "Reset the countdown"},
    {HotkeyAction::SwitchTeam, "switch-team", "SwitchTeam", "Switch your team"},
    {HotkeyAction::NextMap, "next-map", "NextMap", "Go to the next map of the rotation"},
    {HotkeyAction::ToggleHotkeys, "toggle-hotkeys", "ToggleHotkeys",
     "Turn the other hotkeys off and on"},
    {HotkeyAction::NudgeLater, "nudge-later", "NudgeLater", "Move the countdown 1 second later"},
    {HotkeyAction::NudgeEarlier, "nudge-earlier", "NudgeEarlier",
     "Move the countdown 1 second earlier"},
    {HotkeyAction::ToggleOverlay, "toggle-overlay", "ToggleOverlay",
     "Show or hide the countdown over games"},
}};

constexpr const HotkeyActionName &hotkeyActionName(HotkeyAction action)
{
    return hotkeyActionNames[static_cast<std::size_t>(action)];
}
// A method is its action's name in CamelCase: "switch-team" gives "SwitchTeam".
constexpr bool methodSpellsName(const HotkeyActionName &named)
{
    std::size_t at = 0;
    bool wordStart = true;
    for (const char c : named.name) {
        if (c == '-') {
            wordStart = true;
            continue;
        }
        const char expected = wordStart && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        if (at >= named.method.size() || named.method[at++] != expected)
            return false;
        wordStart = false;
    }
    return at == named.method.size();
}

static_assert(
    [] {
        for (std::size_t i = 0; i < hotkeyActionNames.size(); ++i) {
            if (static_cast<std::size_t>(hotkeyActionNames[i].action) != i ||
                !methodSpellsName(hotkeyActionNames[i]))
                return false;
        }
        return true;
    }(),
    "the table lists the actions in the order of the enum, each method its name in CamelCase");

// The running program takes the actions as commands on the session bus, under
// the application id VORLENT_APP_ID: an object with one method per action,
// without arguments or result.
inline constexpr char HotkeyCommandsPath[] = "/org/vorlent/Vorlent";
inline constexpr char HotkeyCommandsInterface[] = "org.vorlent.Vorlent.Hotkeys";
