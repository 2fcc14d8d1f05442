#include "app/application.h"
#include "windows/programwindows.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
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
    return app.exec();
}
