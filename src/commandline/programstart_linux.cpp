#include "programinfo.h"
#include "programstart.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

int startProgram(char *argv[])
{
    // The command's real folder, also when it is started through a link on
    // the PATH.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::fprintf(stderr, "vorlent: cannot find the program's folder: %s\n",
                     error.message().c_str());
        return 1;
    }
    const std::filesystem::path program = self.parent_path() / VORLENT_GUI_EXECUTABLE;
    execv(program.c_str(), argv);
    std::fprintf(stderr, "vorlent: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}
