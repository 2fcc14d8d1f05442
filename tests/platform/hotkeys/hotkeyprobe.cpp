// Brings hotkey controls up and down on a shown window under whatever display
// and platform it is started with, then ends. Tests read its standard error
// and exit status.

#include "windows/vbhotkey.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    for (int round = 0; round < 2; ++round) {
        QWidget window;
        for (const HotkeyActionInfo &info : hotkeyActions())
            new VBHotKey(info.action, &window);
        window.show();
        QCoreApplication::processEvents();
    }
    return 0;
}
