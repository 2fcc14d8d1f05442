#pragma once

#include "platform/hotkeys/hotkeysource.h"

#include <memory>

// The desktop's global shortcuts as a source of presses for the dispatcher
// (the GlobalShortcuts portal on Linux: portalshortcuts.h), with the
// bindings' keys as its wish, or nullptr where the platform has no such
// service (Windows, where the program's own keys always reach it).
// keyboardToo: the keyboard's keys reach the program as well.
std::unique_ptr<HotkeySource> createDesktopShortcuts(const HotkeyBindings &bindings,
                                                     bool keyboardToo);
