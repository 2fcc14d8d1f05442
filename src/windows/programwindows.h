#pragma once

#include "windows/windowregistry.h"

// The registry of the program's windows, each known by its WindowId.
class ProgramWindows : public WindowRegistry
{
public:
    ProgramWindows();
};
