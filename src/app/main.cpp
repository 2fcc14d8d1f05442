// The program with the windows. The `vorlent` command starts it, and hands
// commands to it once it runs.

#include "app/application.h"
#include "platform/hotkeys/hotkeycommands.h"
#include "programinfo.h"
#include "windows/programwindows.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc > 1) {
        std::fprintf(stderr, "%s takes no arguments; the vorlent command does (vorlent --help)\n",
                     VORLENT_GUI_EXECUTABLE);
        return 2;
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
