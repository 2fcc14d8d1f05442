#pragma once

#include "countdown/cueoutput.h"
#include "countdown/ticktimer.h"

#include <QList>

// A tick timer that ticks when the test says so, and remembers how it was set.
class FakeTickTimer final : public TickTimer
{
public:
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool on) override
    {
        enabled = on;
        if (on)
            ++phaseStarts;
    }
    void restartPhase() override
    {
        if (enabled)
            ++phaseStarts;
    }

    // dueTicks seconds have passed since the last tick; nothing while disabled.
    void fire(int dueTicks = 1)
    {
        if (enabled)
            Q_EMIT timeout(dueTicks);
    }

    bool enabled = false;
    int phaseStarts = 0; // every start of a full second from now
};

// Records the cues instead of playing them.
class RecordingCues final : public CueOutput
{
public:
    void play(Cue cue) override { played.append(cue); }
    void preload(Cue cue) override { preloaded.append(cue); }

    QList<Cue> played;
    QList<Cue> preloaded;
};
