#include "fakesound.h"

FakeSound::FakeSound()
{
    setSoundOutput(this);
}

FakeSound::~FakeSound()
{
    setSoundOutput(nullptr);
}

void FakeSound::play(const QString &path)
{
    played.append(path);
}

void FakeSound::preload(const QString &path)
{
    preloaded.append(path);
}
