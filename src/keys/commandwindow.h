#pragma once

// The channel of the commands on Windows, shared by the `vorlent` command and
// the running program (platform/hotkeys/hotkeycommands_windows.cpp), without
// Qt. The running program keeps a hidden message-only window of this class,
// titled with the application id; the command finds it with
// FindWindowExW(HWND_MESSAGE, ...) and sends it WM_COPYDATA with the tag
// below and the action's name (hotkeyActionNames, ASCII, no terminator) as
// the data. The window answers CommandTaken when it took the command. Window
// messages reach only the windows of the sender's own desktop, so the
// channel stays within the user's session; no port is opened.

#include "programinfo.h"

inline constexpr wchar_t CommandWindowClass[] = L"VorlentCommandWindow";
#define VORLENT_WIDEN_(text) L##text
#define VORLENT_WIDEN(text) VORLENT_WIDEN_(text)
inline constexpr wchar_t CommandWindowTitle[] = VORLENT_WIDEN(VORLENT_APP_ID);
#undef VORLENT_WIDEN
#undef VORLENT_WIDEN_
inline constexpr unsigned long CommandCopyDataTag = 0x566f726c; // "Vorl"
inline constexpr long CommandTaken = 1;
inline constexpr long CommandUnknown = 2;
