#pragma once

#include "windows/windowregistry.h"

#include <QMap>
#include <QString>

// The windows made from a Designer form, by the form's class name, and how
// the program reaches each.
inline const QMap<QString, WindowId> &windowOfForm()
{
    static const QMap<QString, WindowId> windows{
        {QStringLiteral("frmMain"), WindowId::Main},
        {QStringLiteral("frmOptionsmenu"), WindowId::Options},
        {QStringLiteral("frmMapchoose"), WindowId::MapChooser},
        {QStringLiteral("frmSplashscreenIMG"), WindowId::Splash},
        {QStringLiteral("frmHotkeyInfo"), WindowId::HotkeyInfo},
        {QStringLiteral("frmHowToUse"), WindowId::HowToUse},
        {QStringLiteral("frmAbout"), WindowId::About},
        {QStringLiteral("frmHotkeys"), WindowId::Hotkeys},
    };
    return windows;
}
