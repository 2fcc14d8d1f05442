/*
 * Supplies the portal's shortcuts as the desktop source, a new object for each call, owned by the
 * caller.
 */
#include "desktopshortcuts.h"

#include "platform/hotkeys/portalshortcuts.h"

std::unique_ptr<HotkeySource> createDesktopShortcuts(const HotkeyBindings &bindings,
                                                     bool keyboardToo)
{
    return std::make_unique<PortalShortcuts>(bindings, keyboardToo);
}
