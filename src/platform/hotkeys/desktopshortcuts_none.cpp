// A platform without a desktop service for global shortcuts.

#include "desktopshortcuts.h"

std::unique_ptr<HotkeySource> createDesktopShortcuts(const HotkeyBindings &, bool)
{
    return nullptr;
}
