// The countdown over games on Windows. Qt makes the window from its flags: a
// topmost, layered, click-through window that never takes the focus
// (WS_EX_TOPMOST, WS_EX_LAYERED | WS_EX_TRANSPARENT, WS_EX_NOACTIVATE); the
// tool-window style keeps it off the taskbar. It
// stays above games that run in a borderless or windowed full-screen mode;
// a game in exclusive full-screen mode owns the screen, and nothing can be
// drawn over it.

#include "overlaysupport.h"

#include <QWindow>
#include <dwmapi.h>
#include <windows.h>

QString overlayUnavailableReason()
{
    return {};
}

void keepOverlayWindowAside(QWindow *window)
{
    if (!window)
        return;
    const auto handle = reinterpret_cast<HWND>(window->winId());
    const LONG_PTR style = GetWindowLongPtrW(handle, GWL_EXSTYLE);
    SetWindowLongPtrW(handle, GWL_EXSTYLE, style | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
}

QString overlayLimitation()
{
    return QStringLiteral("It stays above games in borderless or windowed full-screen mode; a game "
                          "in exclusive full-screen mode cannot be drawn over.");
}

// Desktop composition is always on from Windows 8; Windows 7 lets the user
// turn it off.
bool compositorRunning()
{
    BOOL enabled = FALSE;
    return SUCCEEDED(DwmIsCompositionEnabled(&enabled)) && enabled;
}
