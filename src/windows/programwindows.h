#pragma once

#include "windows/hotkeykeyfilter.h"
#include "windows/windowregistry.h"

// The registry of the program's windows, each known by its WindowId.
class ProgramWindows : public WindowRegistry
{
public:
    ProgramWindows();

private:
    // Keys bound as hotkeys act only as hotkeys in these windows too.
    HotkeyKeyFilter m_hotkeyKeys;
};
