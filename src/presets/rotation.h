#pragma once

#include "countdown/cue.h"

#include <QString>
#include <QStringView>
#include <array>
#include <span>

// The map rotations of the rotation hotkey, one per game mode. Position n of a
// rotation (counted from 1, as the stored positions are) is element n - 1.
// Each map has the cue that announces it and the preset text that the hotkey
// puts into the map chooser. The rotations visit the maps of their mode's preset list in the
// order the sorted list shows them, with the same periods.
struct RotationStop
{
    Cue cue;
    QStringView preset;
};

// 6 vs 6 (Stopwatch game): position stored under "tcheck".
inline constexpr std::array<RotationStop, 10> sixVsSixRotation{{
    {Cue::Battery, u"Battery allies 20 axis 30"},
    {Cue::Caen, u"Caen allied 30 axis 15"},
    {Cue::Fueldump, u"Fueldump allies 20 axis 30"},
    {Cue::GoldrushTournament, u"Goldrush_tournament_edition allies 20 axis 30"},
    {Cue::Oasis, u"Oasis allies 20 axis 30"},
    {Cue::Radar, u"Radar allies 20 axis 30"},
    {Cue::Railgun, u"Railgun allies 30 axis 20"},
    {Cue::ReactorBeta3, u"Reactor_beta3 allies 25 axis 30"},
    {Cue::SupplyDepot2, u"Supply_depot2 allies 20 axis 30"},
    {Cue::TcBase, u"Tc_base allies 20 axis 30"},
}};

// 3 vs 3 (Stopwatch game): position stored under "scheck".
inline constexpr std::array<RotationStop, 9> threeVsThreeRotation{{
    {Cue::Battery, u"Battery allies 20 axis 30"},
    {Cue::EtBeach, u"Et_beach allies 25 axis 35"},
    {Cue::EtIce, u"Et_Ice allies 30 axis 30"},
    {Cue::Goldrush, u"Goldrush allies 15 axis 20"},
    {Cue::Oasis, u"Oasis allies 15 axis 20"},
    {Cue::Radar, u"Radar allies 20 axis 30"},
    {Cue::Railgun, u"Railgun allies 20 axis 20"},
    {Cue::SupplyDepot2, u"Supply_depot2 allies 20 axis 30"},
    {Cue::TcBase, u"Tc_base allies 20 axis 30"},
}};

// Standard: position stored under "ccheck". Battery comes without the
// trailing blank that the Standard list's item has; both give 20 and 30.
inline constexpr std::array<RotationStop, 12> standardRotation{{
    {Cue::Battery, u"Battery allies 20 axis 30"},
    {Cue::Caen, u"Caen allied 25 axis 15"},
    {Cue::EtBeach, u"Et_beach allies 25 axis 35"},
    {Cue::EtIce, u"Et_Ice allies 30 axis 30"},
    {Cue::Fueldump, u"Fueldump allies 20 axis 30"},
    {Cue::Goldrush, u"Goldrush allies 20 axis 30"},
    {Cue::Oasis, u"Oasis allies 20 axis 30"},
    {Cue::Radar, u"Radar allies 20 axis 30"},
    {Cue::Railgun, u"Railgun allies 20 axis 20"},
    {Cue::ReactorBeta3, u"Reactor_beta3 allies 25 axis 30"},
    {Cue::SupplyDepot2, u"Supply_depot2 allies 20 axis 30"},
    {Cue::TcBase, u"Tc_base allies 20 axis 30"},
}};

// The map at a position of the rotation, or nullptr when the position lies
// outside it.
const RotationStop *rotationStop(std::span<const RotationStop> rotation, int position);

// The position as the store holds it, read by text-to-integer. A text that
// cannot be read (not a number, or beyond 16 bits) counts as position 1.
int storedRotationPosition(const QString &text);

// The position of the press after one at position: the next one, 1 after the
// last map. Outside the rotation it still climbs by one, except that 32767,
// which 16 bits cannot take further, starts the rotation again at 1.
int nextRotationPosition(std::span<const RotationStop> rotation, int position);
