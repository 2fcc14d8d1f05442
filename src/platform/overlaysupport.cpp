#include "overlaysupport.h"

#include <cstdio>

void reportOverlayUnavailable()
{
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    std::fprintf(stderr, "Vorlent: the countdown over games is off. %s\n",
                 qPrintable(overlayUnavailableReason()));
}
