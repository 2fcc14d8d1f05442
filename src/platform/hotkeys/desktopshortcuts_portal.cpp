#include "desktopshortcuts.h"

#include "platform/hotkeys/portalshortcuts.h"

std::unique_ptr<QObject> createDesktopShortcuts(HotkeyBackend &backend, bool keyboardToo)
{
    return std::make_unique<PortalShortcuts>(backend, keyboardToo);
}
