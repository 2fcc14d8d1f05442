/*
 * Launches the program with the windows as a separate process and returns 0 without waiting for
 * it. The folder is taken from the running executable's own path and also becomes the new
 * process's working directory. Failing to find that path or to start the process gives one line on
 * standard error and 1.
 */
#include "programinfo.h"
#include "programstart.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <windows.h>

namespace {

std::filesystem::path ownExecutable()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A truncated path returns the full buffer size, so only a smaller length means a complete
        // path; otherwise 260 characters grow to 520, then 1040.
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

bool isUsable(HANDLE handle)
{
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

// Windows has no exec: the command starts the program beside it and ends,
// handing it its standard streams where it has any, so that the program's
// messages reach the same place as on Linux.
int startProgram(char *[])
{
    const std::filesystem::path self = ownExecutable();
    if (self.empty()) {
        std::fprintf(stderr, "vorlent: cannot find the program's folder (error %lu)\n",
                     GetLastError());
        return 1;
    }
    const std::filesystem::path program =
        self.parent_path() / (std::string(VORLENT_GUI_EXECUTABLE) + ".exe");
    // CreateProcessW may write to this buffer, so it must be mutable; the quotes keep a path with
    // spaces one argument.
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const HANDLE streams[] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                              GetStdHandle(STD_ERROR_HANDLE)};
    const bool passStreams = isUsable(streams[1]) || isUsable(streams[2]);
    // STARTF_USESTDHANDLES needs handle inheritance, so passStreams also sets that argument below.
    if (passStreams) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = streams[0];
        startup.hStdOutput = streams[1];
        startup.hStdError = streams[2];
    }
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, passStreams, 0,
                        nullptr, self.parent_path().c_str(), &startup, &started)) {
        std::fprintf(stderr, "vorlent: cannot start %s (error %lu)\n", program.string().c_str(),
                     GetLastError());
        return 1;
    }
    // Closing these handles leaves the program running.
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return 0;
}
