#pragma once

#include "platform/sound/mdlplayanduse.h"

#include <memory>

// The real sound output: the sound server's sample cache, through libpulse
// (PulseAudio, or PipeWire's PulseAudio service). Each WAV file is uploaded
// on its first cue, and again once it has changed on disk (its contents, or
// who may read it); every cue is then one request, which the server mixes in
// at once. A newer cue cuts off the one still playing. Nothing waits for the
// server: without one, or while it is gone, cues are silent, and the next cue
// connects afresh. A cue that the server starts more than a second after it
// was asked for (it stood still meanwhile) is cut off: its second is over.
std::unique_ptr<SoundOutput> createPulseCuePlayer();
