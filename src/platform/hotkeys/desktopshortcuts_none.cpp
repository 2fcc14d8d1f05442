// A platform without a desktop service for global shortcuts.

#include "desktopshortcuts.h"

std::unique_ptr<QObject> createDesktopShortcuts(HotkeyBackend &, bool)
{
    return nullptr;
}
