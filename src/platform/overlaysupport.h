#pragma once

#include <QString>

class QWindow;

// What the window system offers the countdown shown over games: a window
// that stays above a full-screen game and lets every click and key through
// needs X11 (an override-redirect window with an empty input shape); a
// window with transparent parts needs a compositing manager besides.

// Why no window can stay above a full-screen game here, as one sentence for
// the user; empty where one can. The back end of the build decides
// (VORLENT_OVERLAY_BACKEND).
QString overlayUnavailableReason();

// What the countdown over games cannot do here although it is available, as
// one sentence for the menu item's tooltip; empty where there is nothing to
// say.
QString overlayLimitation();

// Gives the overlay's native window what Qt's flags do not: on Windows the
// tool-window style, which keeps it off the taskbar and Alt+Tab. Elsewhere
// the flags suffice.
void keepOverlayWindowAside(QWindow *window);

// Says once per program run, on standard error, why the countdown cannot be
// shown over games.
void reportOverlayUnavailable();

// Whether a compositing manager runs on the program's X screen (it owns the
// selection _NET_WM_CM_S<screen>), so that transparent parts of a window
// show what lies below. Asks the X server, two round trips: call it when
// the answer is needed, not every second.
bool compositorRunning();
