#pragma once

#include <QString>
#include <memory>

// Plays a WAV file, given its full path, and returns at once. A newer cue cuts
// off the one still playing; a missing or unplayable file, or no sound server,
// is silent. Nothing plays once the program has ended.
void PlayWav(const QString &path);

// Readies a WAV file for PlayWav without a sound, so that its first cue is
// as prompt as the later ones. Returns at once; a file that cannot play is
// ignored.
void PreloadWav(const QString &path);

// Where PlayWav sends its cues. The real output is the sound server's sample
// cache (pulsecueplayer.h); tests install a recording fake.
class SoundOutput
{
public:
    virtual ~SoundOutput() = default;
    virtual void play(const QString &path) = 0;
    virtual void preload(const QString &) {}
};

// Replaces the output; nullptr restores the real one. The caller keeps ownership.
void setSoundOutput(SoundOutput *output);

// The real output of the build's sound back end (VORLENT_SOUND_BACKEND), made
// at the first cue.
std::unique_ptr<SoundOutput> createSystemSoundOutput();
