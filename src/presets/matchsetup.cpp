/*
 * Holds the match's shared state and signals its changes. The setters for switches and spawn times
 * copy the options, alter their part and pass the copy to setOptions, which compares, stores and
 * then signals. Each value is stored before its own signal goes out, so a slot reads the new one.
 */
#include "matchsetup.h"

#include <utility>

void MatchSetup::setTeam(Team team)
{
    if (team == m_team)
        return;
    m_team = team;
    Q_EMIT teamChanged(team);
}

void MatchSetup::setOptions(const CountdownOptions &options)
{
    if (options == m_options)
        return;
    const CountdownOptions old = std::exchange(m_options, options);
    if (options.alliesSpawnTime != old.alliesSpawnTime)
        Q_EMIT defaultSpawnTimeChanged(Team::Allies, options.alliesSpawnTime);
    if (options.axisSpawnTime != old.axisSpawnTime)
        Q_EMIT defaultSpawnTimeChanged(Team::Axis, options.axisSpawnTime);
    Q_EMIT optionsChanged(m_options);
}

void MatchSetup::setWarningSwitches(const std::array<int, 5> &switches)
{
    CountdownOptions options = m_options;
    options.warningSwitches = switches;
    setOptions(options);
}

QString MatchSetup::defaultSpawnTime(Team team) const
{
    switch (team) {
    case Team::Allies:
        return m_options.alliesSpawnTime;
    case Team::Axis:
        return m_options.axisSpawnTime;
    case Team::None:
        break;
    }
    return {};
}

void MatchSetup::setDefaultSpawnTime(Team team, const QString &text)
{
    CountdownOptions options = m_options;
    // Team::None changes nothing in the copy, so setOptions finds it equal and stays silent.
    if (team == Team::Allies)
        options.alliesSpawnTime = text;
    else if (team == Team::Axis)
        options.axisSpawnTime = text;
    setOptions(options);
}

void MatchSetup::applyPreset(const Preset &preset)
{
    // Each default is a change of its own, Allies first, as the options
    // window's two boxes take them.
    setDefaultSpawnTime(Team::Allies, preset.alliesSpawnTime);
    setDefaultSpawnTime(Team::Axis, preset.axisSpawnTime);
    // Slots of the two spawn time changes above still see the former map; presetApplied comes once
    // everything is in place.
    m_map = preset.map;
    Q_EMIT presetApplied(m_map);
}
