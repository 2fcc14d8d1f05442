#include "countdown.h"

#include "countdown/countdowntick.h"
#include "countdown/cueoutput.h"
#include "countdown/numerictext.h"
#include "countdown/ticktimer.h"

#include <limits>

Countdown::Countdown(TickTimer &timer, CueOutput &cues, QObject *parent)
    : QObject(parent), m_timer(timer), m_cues(cues)
{
    connect(&m_timer, &TickTimer::timeout, this, &Countdown::tick);
}

QString Countdown::enemySpawnTime() const
{
    switch (m_team) {
    case Team::Allies:
        return m_options.axisSpawnTime;
    case Team::Axis:
        return m_options.alliesSpawnTime;
    case Team::None:
        break;
    }
    return {};
}

void Countdown::setCount(const QString &text)
{
    if (text == m_count)
        return;
    m_count = text;
    Q_EMIT countChanged(m_count);
}

bool Countdown::isRunning() const
{
    return m_timer.isEnabled();
}

void Countdown::start()
{
    if (m_team == Team::None) {
        stopFor(StopReason::NoTeam);
        return;
    }
    // Enabling starts a full second from now, also while counting, so the
    // spawn cue comes exactly the spawn time after the press.
    m_timer.setEnabled(true);
    // The sound server gets the cues now, so the first of each is on time.
    for (Cue cue : countdownCues())
        m_cues.preload(cue);
    setCount(m_spawnTime);
    Q_EMIT started();
}

void Countdown::stop()
{
    stopFor(StopReason::Asked);
}

void Countdown::reset()
{
    setCount(m_spawnTime);
    // A reset while counting begins the period a full second from the press.
    m_timer.restartPhase();
}

void Countdown::nudgeLater()
{
    if (!isRunning())
        return;
    const IntegerResult count = textToInteger(m_count);
    if (count.ok() && count.value < std::numeric_limits<qint16>::max())
        setCount(integerToText(count.value + 1));
}

void Countdown::nudgeEarlier()
{
    if (!isRunning())
        return;
    // A stop is the next tick's to make, with its message.
    const TickOutcome outcome = CountdownTick({m_count, m_spawnTime, m_options.warningSwitches});
    if (outcome.stop != TickStop::None)
        return;
    setCount(outcome.countdownText);
    if (outcome.cue != Cue::None)
        m_cues.play(outcome.cue);
}

void Countdown::tick(int dueTicks)
{
    // Ticks that fell due while the program was held up are counted at once,
    // so the count is right again; only this tick's cue is played.
    Cue cue = Cue::None;
    for (int tick = 0; tick < dueTicks; ++tick) {
        const TickOutcome outcome =
            CountdownTick({m_count, m_spawnTime, m_options.warningSwitches});
        switch (outcome.stop) {
        case TickStop::NoTimeSet:
            stopFor(StopReason::NoTimeSet);
            return;
        case TickStop::CannotCount:
            stopFor(StopReason::CannotCount);
            return;
        case TickStop::None:
            break;
        }
        setCount(outcome.countdownText);
        cue = outcome.cue;
    }
    if (cue != Cue::None)
        m_cues.play(cue);
}

void Countdown::stopFor(StopReason reason)
{
    // The timer stops before anyone is told, so no tick can follow a message
    // about the stop.
    m_timer.setEnabled(false);
    Q_EMIT stopped(reason);
}
