#include "app/application.h"
#include "app/windowregistry.h"
#include "windows/frmsplashscreenimg.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    setUpWindowSystem();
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
