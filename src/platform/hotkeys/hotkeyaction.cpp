#include "hotkeyaction.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<HotkeyActionInfo, 5> actions{{
    {HotkeyAction::Start, u"start", u"Start the countdown", 45},          // Insert
    {HotkeyAction::Stop, u"stop", u"Stop the countdown", 33},             // Page Up
    {HotkeyAction::Reset, u"reset", u"Reset the countdown", 36},          // Home
    {HotkeyAction::SwitchTeam, u"switch-team", u"Switch your team", 111}, // keypad divide
    {HotkeyAction::NextMap, u"next-map", u"Go to the next map of the rotation", 106}, // keypad *
}};

} // namespace

std::span<const HotkeyActionInfo> hotkeyActions()
{
    return actions;
}

const HotkeyActionInfo &hotkeyActionInfo(HotkeyAction action)
{
    return *std::find_if(actions.begin(), actions.end(),
                         [action](const HotkeyActionInfo &info) { return info.action == action; });
}

std::optional<HotkeyAction> hotkeyActionNamed(QStringView name)
{
    const auto it =
        std::find_if(actions.begin(), actions.end(),
                     [name](const HotkeyActionInfo &info) { return info.name == name; });
    return it == actions.end() ? std::nullopt : std::optional(it->action);
}
