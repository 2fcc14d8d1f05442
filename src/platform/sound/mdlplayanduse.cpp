/*
 * Hands each path to the installed output or else the real one, unless the program has ended.
 */
#include "platform/sound/mdlplayanduse.h"

#include "platform/programend.h"

namespace {

SoundOutput *installedOutput = nullptr;

SoundOutput &currentOutput()
{
    if (installedOutput)
        return *installedOutput;
    // Built at the first use that finds no installed output, so a fake set beforehand keeps it
    // from being made.
    static const std::unique_ptr<SoundOutput> realOutput = createSystemSoundOutput();
    return *realOutput;
}

} // namespace

void PlayWav(const QString &path)
{
    if (!programHasEnded())
        currentOutput().play(path);
}

void PreloadWav(const QString &path)
{
    if (!programHasEnded())
        currentOutput().preload(path);
}

void setSoundOutput(SoundOutput *output)
{
    installedOutput = output;
}
