#include "app/application.h"
#include "app/windowregistry.h"
#include "windows/frmsplashscreenimg.h"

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
    WindowRegistry windows;
    // The program opens on the splash window. Its load handler may refuse a
    // second instance and end the program before anything is shown.
    windows.show<frmSplashscreenIMG>();
    if (windows.hasEnded())
        return 0;
    return app.exec();
}
