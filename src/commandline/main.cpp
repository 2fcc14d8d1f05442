// The `vorlent` command. Without arguments it becomes the program with the
// windows; with commands it hands them to the running program. It links
// neither Qt nor the window system, so a command bound to a desktop key ends
// within a few milliseconds.

#include "commandline/commandline.h"
#include "commandline/commandsender.h"
#include "commandline/console.h"
#include "commandline/programstart.h"
#include "programinfo.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    useParentConsole();
    const CommandLine commandLine = parseCommandLine({argv + 1, argv + argc});
    switch (commandLine.kind) {
    case CommandLine::Kind::Help:
        std::fputs(helpText().c_str(), stdout);
        return 0;
    case CommandLine::Kind::Version:
        std::printf("Vorlent %s\n", VORLENT_VERSION);
        return 0;
    case CommandLine::Kind::Wrong:
        std::fprintf(stderr, "vorlent: %s\n%s\n", commandLine.error.c_str(), usageLine().c_str());
        return 2;
    case CommandLine::Kind::Commands:
        return sendCommands(commandLine.commands);
    case CommandLine::Kind::Start:
        break;
    }
    return startProgram(argv);
}
