/*
 * Puts a fixed opening before the back end's reason for sayOnce.
 */
#include "overlaysupport.h"

#include "diagnostics/sayonce.h"

void reportOverlayUnavailable()
{
    sayOnce(QStringLiteral("the countdown over games is off. ") + overlayUnavailableReason());
}
