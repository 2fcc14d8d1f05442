/*
 * Ties each WindowId to its window class; registering only stores a key and a callable, so no
 * window is built until something first refers to it.
 */
#include "programwindows.h"

#include "windows/frmabout.h"
#include "windows/frmhotkeyinfo.h"
#include "windows/frmhotkeys.h"
#include "windows/frmhowtouse.h"
#include "windows/frmmain.h"
#include "windows/frmmapchoose.h"
#include "windows/frmoptionsmenu.h"
#include "windows/frmoverlay.h"
#include "windows/frmsplashscreenimg.h"

ProgramWindows::ProgramWindows()
{
    // An id without a line here fails the registry's assertion when looked up.
    registerWindow<frmMain>(WindowId::Main);
    registerWindow<frmOptionsmenu>(WindowId::Options);
    registerWindow<frmMapchoose>(WindowId::MapChooser);
    registerWindow<frmSplashscreenIMG>(WindowId::Splash);
    registerWindow<frmHotkeyInfo>(WindowId::HotkeyInfo);
    registerWindow<frmHowToUse>(WindowId::HowToUse);
    registerWindow<frmAbout>(WindowId::About);
    registerWindow<frmHotkeys>(WindowId::Hotkeys);
    registerWindow<frmOverlay>(WindowId::Overlay);
}
