/*
 * Turns a cue into a file path in the program folder and passes it to PlayWav or PreloadWav.
 */
#include "programcues.h"

#include "platform/programfolder.h"
#include "platform/sound/mdlplayanduse.h"

namespace {
QString cueFile(Cue cue)
{
    return programFile(programFolder(), cueFileName(cue));
}
} // namespace

void PlayCue(Cue cue)
{
    if (cue != Cue::None)
        PlayWav(cueFile(cue));
}

void ProgramCues::play(Cue cue)
{
    PlayCue(cue);
}

void ProgramCues::preload(Cue cue)
{
    // Cue::None stops here, before a path is built.
    if (cue != Cue::None)
        PreloadWav(cueFile(cue));
}
