#pragma once

#include "platform/sound/mdlplayanduse.h"

#include <QStringList>

// Records the path of every cue that PlayWav plays, in order, instead of
// playing it. Installed for its lifetime.
class FakeSound final : public SoundOutput
{
public:
    FakeSound();
    ~FakeSound() override;

    void play(const QString &path) override;

    QStringList played;
};
