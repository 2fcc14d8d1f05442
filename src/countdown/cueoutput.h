#pragma once

#include "countdown/cue.h"

// Where the countdown's cues go: the sound server in the program, a recorder
// in tests. Both calls return at once.
class CueOutput
{
public:
    virtual ~CueOutput() = default;
    virtual void play(Cue cue) = 0;
    // Readies the cue so that its first play is as prompt as the later ones.
    virtual void preload(Cue) {}
};
