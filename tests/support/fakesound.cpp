/*
 * Sets itself as the sound output when constructed and null when destroyed, so a second instance
 * must not overlap the first.
 */
#include "fakesound.h"

#include <QFileInfo>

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

QStringList FakeSound::playedNames() const
{
    QStringList names;
    for (const QString &path : played)
        names.append(QFileInfo(path).fileName());
    return names;
}

void FakeSound::preload(const QString &path)
{
    preloaded.append(path);
}
