#include "app/application.h"
#include "app/commandline.h"
#include "platform/hotkeys/hotkeycommands.h"
#include "programinfo.h"
#include "windows/programwindows.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    // Commands for the running program come first, before any connection to
    // the window system, so that they end quickly.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine commandLine = parseCommandLine(arguments);
    switch (commandLine.kind) {
    case CommandLine::Kind::Help:
        std::fputs(qPrintable(helpText()), stdout);
        return 0;
    case CommandLine::Kind::Version:
        std::printf("Vorlent %s\n", VORLENT_VERSION);
        return 0;
    case CommandLine::Kind::Wrong:
        std::fprintf(stderr, "vorlent: %s\n%s\n", qPrintable(commandLine.error),
                     qPrintable(usageLine()));
        return 2;
    case CommandLine::Kind::Commands: {
        QCoreApplication app(argc, argv);
        const int code = sendCommands(commandLine.commands);
        // Qt DBus's connection thread may still dispatch a message of the bus
        // while the exit handlers take Qt's type registry down, and then it
        // warns on standard error. A command has nothing left to clean up.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(code);
    }
    case CommandLine::Kind::Start:
        break;
    }

    setUpWindowSystem();
    if (const QString problem = windowSystemProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    QApplication app(argc, argv);
    setUpApplication(app);
    ProgramWindows windows;
    // The program opens on the splash window. Its load handler may refuse a
    // second instance and end the program before anything is shown.
    windows.show(WindowId::Splash);
    if (windows.hasEnded())
        return 0;
    // Only the instance that passed the guard takes commands; a refused one
    // has ended above and never touches the bus name.
    HotkeyCommandService commands;
    if (const QString problem = commands.start(); !problem.isEmpty())
        std::fprintf(stderr, "Vorlent: commands such as vorlent --start are off: %s\n",
                     qPrintable(problem));
    QObject::connect(&windows, &WindowRegistry::ended, &commands, &HotkeyCommandService::stop);
    return app.exec();
}
