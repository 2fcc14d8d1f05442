// A build without sound: every cue is silent, as without a sound server.

#include "platform/sound/mdlplayanduse.h"

namespace {
class SilentOutput final : public SoundOutput
{
public:
    void play(const QString &) override {}
};
} // namespace

std::unique_ptr<SoundOutput> createSystemSoundOutput()
{
    return std::make_unique<SilentOutput>();
}
