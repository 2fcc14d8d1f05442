/*
 * Keeps one flag for the whole process, set until resetProgramEnd clears it.
 */
#include "programend.h"

namespace {
bool ended = false;
}

bool programHasEnded()
{
    return ended;
}

void markProgramEnded()
{
    ended = true;
}

void resetProgramEnd()
{
    ended = false;
}
