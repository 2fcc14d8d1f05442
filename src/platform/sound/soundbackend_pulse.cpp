/*
 * Makes the cue player of pulsecueplayer.h the system sound output.
 */
#include "platform/sound/mdlplayanduse.h"
#include "platform/sound/pulsecueplayer.h"

std::unique_ptr<SoundOutput> createSystemSoundOutput()
{
    return createPulseCuePlayer();
}
