#pragma once

#include "fakemessageboxes.h"
#include "fakesound.h"
#include "temporarysettings.h"
#include "windows/programwindows.h"

// One run of the program for a window test: a settings file of its own,
// message boxes and sounds recorded instead of shown and played, and a fresh
// window registry. The registry goes first, so every window is gone before the
// fakes and the settings folder.
struct ProgramFixture
{
    TemporarySettings settings;
    FakeMessageBoxes messages;
    FakeSound sound;
    ProgramWindows windows;
};
