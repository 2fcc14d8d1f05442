#pragma once

#include "keys/keychord.h"

#include <QString>

// A chord in the XDG shortcut syntax that desktops take through the
// GlobalShortcuts portal: the modifiers CTRL, ALT, SHIFT and
// LOGO, then the key's xkbcommon keysym name, joined by "+" ("CTRL+F9",
// "KP_Divide", "SHIFT+a"). A letter is named by its lower case, the key's
// first keysym. Empty for the empty chord and for a key without such a name
// here (letters beyond ASCII): the desktop then asks the user for a key.
QString xdgShortcutTrigger(const KeyChord &chord);
