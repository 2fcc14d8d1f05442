#pragma once

#include "countdown/cue.h"

#include <QObject>
#include <QString>
#include <array>

class CueOutput;
class TickTimer;

enum class Team
{
    None,
    Allies,
    Axis,
};

// What the countdown takes from the options window: the five warning switches
// Check1 to Check5 (0 off, 1 on, 2 grayed) and each team's default spawn time
// as entered. The options window publishes them when it loads and whenever
// one of them changes, saved or not.
struct CountdownOptions
{
    std::array<int, 5> warningSwitches{};
    QString alliesSpawnTime;
    QString axisSpawnTime;

    bool operator==(const CountdownOptions &) const = default;
};

enum class StopReason
{
    Asked,       // Stop
    NoTeam,      // Start before a team was chosen
    NoTimeSet,   // a tick found no count to take a second off
    CannotCount, // a tick found a count that it cannot count down
};

// The enemy's spawn countdown. It keeps the count (as the text the main window
// shows, so a count copied from the spawn time shows exactly as typed until
// the first tick), runs one CountdownTick per tick of its timer, catches up
// on ticks that fell due while the program was held up, chooses the cues and
// stops for the reasons above. It knows no window: the main window shows what
// countChanged, started and stopped tell, and forwards its buttons here.
class Countdown : public QObject
{
    Q_OBJECT

public:
    Countdown(TickTimer &timer, CueOutput &cues, QObject *parent = nullptr);

    const CountdownOptions &options() const { return m_options; }
    void setOptions(const CountdownOptions &options) { m_options = options; }

    Team team() const { return m_team; }
    void setTeam(Team team) { m_team = team; }
    // The default spawn time of the chosen team's enemy; empty without a team.
    QString enemySpawnTime() const;

    // The enemy's spawn period as entered, which Start, Reset and every new
    // period count from.
    const QString &spawnTime() const { return m_spawnTime; }
    void setSpawnTime(const QString &text) { m_spawnTime = text; }

    // The seconds left, as shown; empty when no time is set.
    const QString &count() const { return m_count; }
    void setCount(const QString &text);

    bool isRunning() const;
    // With a team chosen: counts from the spawn time, the first tick a full
    // second from now, also when already running. Without: stops (NoTeam).
    void start();
    void stop();
    // Counts from the spawn time again; while running, the next tick comes a
    // full second from now.
    void reset();

    // While counting, the spawn comes a second later or earlier, and the cues
    // with it; the period runs on, its ticks keep their phase. Later adds a
    // second to the count. Earlier takes one off at once, as a tick does: with
    // the cue of the count it comes to, and at zero the spawn cue and the next
    // period, so "0" is never shown. A count that cannot take the second (no
    // time set, a count at the 16-bit limit) stays as it is, and a stopped
    // countdown does nothing.
    void nudgeLater();
    void nudgeEarlier();

Q_SIGNALS:
    void countChanged(const QString &count);
    void started();
    // The timer is already off when this is emitted.
    void stopped(StopReason reason);

private:
    void tick(int dueTicks);
    void stopFor(StopReason reason);

    TickTimer &m_timer;
    CueOutput &m_cues;
    CountdownOptions m_options;
    Team m_team = Team::None;
    QString m_spawnTime;
    QString m_count;
};
