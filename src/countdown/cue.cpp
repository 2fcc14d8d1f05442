/*
 * Ties each cue to its WAV file name through one constant table, which feeds both the list of cues
 * and the name lookup. The row order becomes the order of allCues, so the rows must follow the
 * enum. A new cue needs a row here and a larger array size than 21, in the header too.
 */
#include "cue.h"

#include <algorithm>

namespace {

struct CueFile
{
    Cue cue;
    QStringView name;
};

// The one table of cue file names.
constexpr std::array<CueFile, 21> cueFiles{{
    {Cue::Warning, u"\\Warning.wav"},
    {Cue::Klaxon, u"\\Klaxon.wav"},
    {Cue::Ding, u"\\Ding.wav"},
    {Cue::BigExplosion, u"\\BigExplosion.wav"},
    {Cue::AlliesTeam, u"\\AlliesTeam.wav"},
    {Cue::AxisTeam, u"\\AxisTeam.wav"},
    {Cue::Battery, u"\\Battery.wav"},
    {Cue::Caen, u"\\Caen.wav"},
    {Cue::EtBeach, u"\\Et_beach.wav"},
    {Cue::EtIce, u"\\Et_ice.wav"},
    {Cue::Fueldump, u"\\Fueldump.wav"},
    {Cue::Goldrush, u"\\Goldrush.wav"},
    {Cue::GoldrushTournament, u"\\Goldrush_tournament.wav"},
    {Cue::Oasis, u"\\Oasis.wav"},
    {Cue::Radar, u"\\Radar.wav"},
    {Cue::Railgun, u"\\Railgun.wav"},
    {Cue::ReactorBeta3, u"\\Reactor_beta3.wav"},
    {Cue::SupplyDepot2, u"\\Supply_depot_2.wav"},
    {Cue::TcBase, u"\\Tc_base.wav"},
    {Cue::HotkeysOn, u"\\HotkeysOn.wav"},
    {Cue::HotkeysOff, u"\\HotkeysOff.wav"},
}};

constexpr std::array<Cue, 21> cuesOfTable()
{
    std::array<Cue, 21> cues{};
    std::transform(cueFiles.begin(), cueFiles.end(), cues.begin(),
                   [](const CueFile &file) { return file.cue; });
    return cues;
}

} // namespace

// The initializer is a constant expression, so the list is filled before any dynamic
// initialization can read it.
const std::array<Cue, 21> allCues = cuesOfTable();

QStringView cueFileName(Cue cue)
{
    const auto file = std::find_if(cueFiles.begin(), cueFiles.end(),
                                   [cue](const CueFile &entry) { return entry.cue == cue; });
    // Cue::None has no row, so its search reaches the end and gives an empty view.
    return file == cueFiles.end() ? QStringView() : file->name;
}
