#pragma once

#include "platform/sound/mdlplayanduse.h"

#include <QStringList>

// Records the path of every cue that PlayWav plays and every file that
// PreloadWav readies, in order, instead of playing it. Installed for its
// lifetime.
class FakeSound final : public SoundOutput
{
public:
    FakeSound();
    ~FakeSound() override;

    void play(const QString &path) override;
    void preload(const QString &path) override;

    // The file names of the cues played, in order.
    QStringList playedNames() const;

    QStringList played;
    QStringList preloaded;
};
