#pragma once

#include "keys/actiontable.h"
#include "keys/keychord.h"

#include <QLatin1StringView>
#include <QStringView>
#include <optional>
#include <span>

struct HotkeyActionInfo
{
    HotkeyAction action;
    QLatin1StringView name;        // in commands, desktop shortcut settings and the settings file
    QLatin1StringView description; // for people: "Switch your team"
    int vkey;                      // the key the control was designed with, a Windows
                                   // virtual-key code; 0 for none
    KeyChord defaultKey;           // the key it is bound to until the user changes it
};

// Every action, in the order the program lists them.
std::span<const HotkeyActionInfo> hotkeyActions();

const HotkeyActionInfo &hotkeyActionInfo(HotkeyAction action);
std::optional<HotkeyAction> hotkeyActionNamed(QStringView name);
