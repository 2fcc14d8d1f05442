/*
 * Joins the names of the action table with each action's keys in one constant table and searches
 * it by action or by name. Results point into that table, so they stay valid for the whole run.
 */
#include "hotkeyaction.h"

#include <algorithm>
#include <array>

namespace {

// The view copies nothing, so the text must outlive it.
constexpr QLatin1StringView latin1(std::string_view text)
{
    return QLatin1StringView(text.data(), qsizetype(text.size()));
}

constexpr HotkeyActionInfo info(HotkeyAction action, int vkey, KeyChord defaultKey)
{
    const HotkeyActionName &named = hotkeyActionName(action);
    return {action, latin1(named.name), latin1(named.description), vkey, defaultKey};
}

// The size follows hotkeyActionNames: an action added there needs a row here too, or the last
// entry is left blank.
constexpr std::array<HotkeyActionInfo, hotkeyActionNames.size()> actions{{
    info(HotkeyAction::Start, 45, {Qt::Key_Insert, {}}),
    info(HotkeyAction::Stop, 33, {Qt::Key_PageUp, {}}),
    info(HotkeyAction::Reset, 36, {Qt::Key_Home, {}}),
    info(HotkeyAction::SwitchTeam, 111, {Qt::Key_Slash, Qt::KeypadModifier}),
    info(HotkeyAction::NextMap, 106, {Qt::Key_Asterisk, Qt::KeypadModifier}),
    info(HotkeyAction::ToggleHotkeys, 0, {}),
    info(HotkeyAction::NudgeLater, 0, {}),
    info(HotkeyAction::NudgeEarlier, 0, {}),
    info(HotkeyAction::ToggleOverlay, 0, {}),
}};

} // namespace

std::span<const HotkeyActionInfo> hotkeyActions()
{
    return actions;
}

// Requires a row for the action, since the search result is dereferenced directly.
const HotkeyActionInfo &hotkeyActionInfo(HotkeyAction action)
{
    return *std::find_if(actions.begin(), actions.end(),
                         [action](const HotkeyActionInfo &info) { return info.action == action; });
}

// The match is exact, letter case included; an unknown name gives nothing.
std::optional<HotkeyAction> hotkeyActionNamed(QStringView name)
{
    const auto it =
        std::find_if(actions.begin(), actions.end(),
                     [name](const HotkeyActionInfo &info) { return info.name == name; });
    return it == actions.end() ? std::nullopt : std::optional(it->action);
}
