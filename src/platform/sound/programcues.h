#pragma once

#include "countdown/cueoutput.h"

// Plays the cue's file of the program folder through PlayWav.
void PlayCue(Cue cue);

// The program's cue output: the files of the program folder, through PlayWav
// and PreloadWav.
class ProgramCues final : public CueOutput
{
public:
    void play(Cue cue) override;
    void preload(Cue cue) override;
};
