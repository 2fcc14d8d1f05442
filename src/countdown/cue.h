#pragma once

#include <QStringView>
#include <array>

// The program's sound cues, one per WAV file of the program folder.
enum class Cue
{
    None,
    // The countdown's warnings and the spawn.
    Warning,
    Klaxon,
    Ding,
    BigExplosion,
    // The team switch announces the new team.
    AlliesTeam,
    AxisTeam,
    // The map rotation announces the next map.
    Battery,
    Caen,
    EtBeach,
    EtIce,
    Fueldump,
    Goldrush,
    GoldrushTournament,
    Oasis,
    Radar,
    Railgun,
    ReactorBeta3,
    SupplyDepot2,
    TcBase,
    // The hotkey that pauses the other hotkeys says whether they are on.
    HotkeysOn,
    HotkeysOff,
};

// Every cue but None, in the order above.
extern const std::array<Cue, 21> allCues;

// The cue's file in the program folder, spelled with a leading backslash
// ("\\Warning.wav"); empty for Cue::None.
QStringView cueFileName(Cue cue);
