#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>

// A preset text names a map and the respawn periods of both teams, fields
// separated by single blanks: "Oasis allies 20 axis 30". Only the fields at
// positions 2 (Allies) and 4 (Axis) are read, by position alone.
//
// The three lists of the map chooser, in the order in which they are added
// to its sorted list.

// Standard mode. Only this list has Battery with a trailing blank.
inline constexpr std::array<QStringView, 12> standardPresets{
    u"Caen allied 25 axis 15",          u"Oasis allies 20 axis 30",
    u"Fueldump allies 20 axis 30",      u"Tc_base allies 20 axis 30",
    u"Supply_depot2 allies 20 axis 30", u"Battery allies 20 axis 30 ",
    u"Goldrush allies 20 axis 30",      u"Radar allies 20 axis 30",
    u"Et_Ice allies 30 axis 30",        u"Et_beach allies 25 axis 35",
    u"Railgun allies 20 axis 20",       u"Reactor_beta3 allies 25 axis 30",
};

// 3 vs 3 (Stopwatch game).
inline constexpr std::array<QStringView, 9> threeVsThreePresets{
    u"Tc_base allies 20 axis 30",  u"Supply_depot2 allies 20 axis 30", u"Battery allies 20 axis 30",
    u"Goldrush allies 15 axis 20", u"Radar allies 20 axis 30",         u"Et_Ice allies 30 axis 30",
    u"Et_beach allies 25 axis 35", u"Railgun allies 20 axis 20",       u"Oasis allies 15 axis 20",
};

// 6 vs 6 (Stopwatch game).
inline constexpr std::array<QStringView, 10> sixVsSixPresets{
    u"Reactor_beta3 allies 25 axis 30",
    u"Oasis allies 20 axis 30",
    u"Fueldump allies 20 axis 30",
    u"Tc_base allies 20 axis 30",
    u"Supply_depot2 allies 20 axis 30",
    u"Battery allies 20 axis 30",
    u"Goldrush_tournament_edition allies 20 axis 30",
    u"Radar allies 20 axis 30",
    u"Railgun allies 30 axis 20",
    u"Caen allied 30 axis 15",
};

// The fields of a preset text, split at every blank: two blanks in a row give
// an empty field between them, a trailing blank an empty last field.
QStringList presetFields(const QString &text);

// What a preset text sets: the map it names (field 0) and the default spawn
// times of both teams (fields 2 and 4).
struct Preset
{
    QString map;
    QString alliesSpawnTime;
    QString axisSpawnTime;

    bool operator==(const Preset &) const = default;
};

// The preset that a text holds; none for a text of fewer than five fields,
// such as one still being typed or deleted.
std::optional<Preset> readPreset(const QString &text);
