#include "hotkeyaction.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<HotkeyActionInfo, 9> actions{{
    {HotkeyAction::Start, u"start", u"Start the countdown", 45, {Qt::Key_Insert, {}}},
    {HotkeyAction::Stop, u"stop", u"Stop the countdown", 33, {Qt::Key_PageUp, {}}},
    {HotkeyAction::Reset, u"reset", u"Reset the countdown", 36, {Qt::Key_Home, {}}},
    {HotkeyAction::SwitchTeam,
     u"switch-team",
     u"Switch your team",
     111,
     {Qt::Key_Slash, Qt::KeypadModifier}},
    {HotkeyAction::NextMap,
     u"next-map",
     u"Go to the next map of the rotation",
     106,
     {Qt::Key_Asterisk, Qt::KeypadModifier}},
    {HotkeyAction::ToggleHotkeys, u"toggle-hotkeys", u"Turn the other hotkeys off and on", 0, {}},
    {HotkeyAction::NudgeLater, u"nudge-later", u"Move the countdown 1 second later", 0, {}},
    {HotkeyAction::NudgeEarlier, u"nudge-earlier", u"Move the countdown 1 second earlier", 0, {}},
    {HotkeyAction::ToggleOverlay,
     u"toggle-overlay",
     u"Show or hide the countdown over games",
     0,
     {}},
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
