// A program of the Windows subsystem started from cmd.exe or PowerShell has
// no standard handles; one started with redirected streams, or from a Unix
// shell under Wine, has them and keeps them.

#include "console.h"

#include <cstdio>
#include <windows.h>

namespace {

bool isUsable(DWORD stream)
{
    const HANDLE handle = GetStdHandle(stream);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void useParentConsole()
{
    const bool output = isUsable(STD_OUTPUT_HANDLE);
    const bool error = isUsable(STD_ERROR_HANDLE);
    if (output && error)
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!output)
        std::freopen("CONOUT$", "w", stdout);
    if (!error)
        std::freopen("CONOUT$", "w", stderr);
}
