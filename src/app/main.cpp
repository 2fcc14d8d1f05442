#include "app/application.h"
#include "app/windowregistry.h"
#include "windows/frmmain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    WindowRegistry windows;
    windows.show<frmMain>();
    return app.exec();
}
