#include "platform/sound/mdlplayanduse.h"

#include "platform/programend.h"
#include "platform/sound/pulsecueplayer.h"

namespace {

SoundOutput *installedOutput = nullptr;

} // namespace

void PlayWav(const QString &path)
{
    if (programHasEnded())
        return;
    if (installedOutput) {
        installedOutput->play(path);
        return;
    }
    static const std::unique_ptr<SoundOutput> realOutput = createPulseCuePlayer();
    realOutput->play(path);
}

void setSoundOutput(SoundOutput *output)
{
    installedOutput = output;
}
