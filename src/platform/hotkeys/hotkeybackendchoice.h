#pragma once

#include <QString>

// Where this run's hotkey presses come from.
struct HotkeySources
{
    bool keyboard = false; // the keyboard through the X server (XInput 2)
    bool desktop = false;  // the desktop's global shortcuts (the portal)
    QString note;          // said once on standard error when not empty

    bool operator==(const HotkeySources &) const = default;
};

// forced: VORLENT_HOTKEYS ("x11", "portal", "none", or empty for the
// automatic choice). On a Wayland session the keyboard's keys reach the
// program (through XWayland) only while an X11 window is in front, so the
// desktop's shortcuts are asked for as well; elsewhere the keyboard serves.
HotkeySources chooseHotkeySources(const QString &forced, bool waylandSession);
