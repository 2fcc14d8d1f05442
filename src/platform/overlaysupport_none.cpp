// A build without X11 support: no window can be kept above games.

#include "overlaysupport.h"

QString overlayUnavailableReason()
{
    return QStringLiteral("This build of Vorlent has no X11 support.");
}

void keepOverlayWindowAside(QWindow *) {}

QString overlayLimitation()
{
    return {};
}

bool compositorRunning()
{
    return false;
}
