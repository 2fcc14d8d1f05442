#pragma once

#include <QObject>
#include <memory>

class HotkeyBackend;

// The desktop's global shortcuts as a source of presses for the back end
// (the GlobalShortcuts portal on Linux: portalshortcuts.h), or nullptr where
// the platform has no such service (Windows, where the program's own keys
// always reach it). keyboardToo: the keyboard's keys reach the back end as
// well.
std::unique_ptr<QObject> createDesktopShortcuts(HotkeyBackend &backend, bool keyboardToo);
