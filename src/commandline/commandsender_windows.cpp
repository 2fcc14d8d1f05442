// The commands as window messages to the running program's command window
// (keys/commandwindow.h).

#include "commandsender.h"

#include "keys/commandwindow.h"

#include <cstdio>
#include <string>
#include <windows.h>

namespace {

// Long enough for a program that is busy starting; a program that has hung
// does not hold the caller for long.
constexpr UINT CommandTimeoutMs = 5000;

void say(const std::string &line)
{
    std::fprintf(stderr, "vorlent: %s\n", line.c_str());
}

HWND commandWindow()
{
    return FindWindowExW(HWND_MESSAGE, nullptr, CommandWindowClass, CommandWindowTitle);
}

// Whether the program took the command; says why not when it did not.
bool sendCommand(HWND window, HotkeyAction action)
{
    const std::string_view name = hotkeyActionName(action).name;
    COPYDATASTRUCT data{CommandCopyDataTag, DWORD(name.size()), const_cast<char *>(name.data())};
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                             SMTO_ABORTIFHUNG | SMTO_ERRORONEXIT, CommandTimeoutMs, &answer)) {
        if (!IsWindow(window))
            say("Vorlent is not running");
        else
            say("Vorlent did not take the command (it is ending, or busy): error " +
                std::to_string(GetLastError()));
        return false;
    }
    if (answer == DWORD_PTR(CommandTaken))
        return true;
    say("Vorlent refused the command " + std::string(name));
    return false;
}

} // namespace

int sendCommands(const std::vector<HotkeyAction> &commands)
{
    const HWND window = commandWindow();
    if (!window) {
        say("Vorlent is not running");
        return 1;
    }
    for (HotkeyAction command : commands) {
        if (!sendCommand(window, command))
            return 1;
    }
    return 0;
}
