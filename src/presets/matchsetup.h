#pragma once

#include "countdown/countdown.h"
#include "presets/presets.h"

#include <QObject>
#include <QString>
#include <array>

// What the windows share about the match being played: the player's team, the
// countdown's options (the five warning switches and each team's default spawn
// time) and the map of the last preset applied. The main window owns it, fills
// it from the settings store and hands it to its countdown; the options window,
// the map chooser and the overlay set it and follow it, so no window reads or
// writes another's controls.
//
// Every setter tells only of a real change; a preset tells every time it is
// applied, since each application loads the enemy's default anew.
class MatchSetup : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Team team() const { return m_team; }
    void setTeam(Team team);

    const CountdownOptions &options() const { return m_options; }
    void setOptions(const CountdownOptions &options);
    void setWarningSwitches(const std::array<int, 5> &switches);
    // The default spawn time of a team, as entered; empty for Team::None.
    QString defaultSpawnTime(Team team) const;
    void setDefaultSpawnTime(Team team, const QString &text);

    // The map that the last preset named; empty before the first one.
    const QString &map() const { return m_map; }
    // The preset's periods become the default spawn times (Allies first) and
    // its map the current one.
    void applyPreset(const Preset &preset);

Q_SIGNALS:
    void teamChanged(Team team);
    void defaultSpawnTimeChanged(Team team, const QString &text);
    // After any change of the switches or of a default.
    void optionsChanged(const CountdownOptions &options);
    void presetApplied(const QString &map);

private:
    Team m_team = Team::None;
    CountdownOptions m_options;
    QString m_map;
};
