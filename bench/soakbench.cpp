// A soak of the real program: a long countdown with its cues, while another
// client presses a hotkey every few seconds, as in a long match. At the end
// it tells whether
// - the count kept in phase with the clock: once a second the countdown label
//   is read from the screen and compared with the count that the time since
//   the last restart and the presses call for, and the last ticks' moments
//   with restart + n seconds;
// - resident memory grew after a warm-up (sampled every second);
// - every cue that the countdown and the presses should have sounded began at
//   the sound server's null sink.
//
//   bench_soak --program PATH [--minutes M]
//
// The label is read by its pixels: before counting, every value the run can
// show is typed into the spawn time box, which copies it to the label, and the
// label's picture of each value is kept. A tick is timed by watching the label
// change around the moment it is due.
//
// Needs the benchmark command's X server (24-bit) and null sink, and a private
// settings folder $XDG_CONFIG_HOME.

#include "benchclock.h"
#include "childprocess.h"
#include "options.h"
#include "platform/programfolder.h"
#include "platform/sound/wavfile.h"
#include "presets/presets.h"
#include "presets/rotation.h"
#include "procstats.h"
#include "programflow.h"
#include "report.h"
#include "sinkrecorder.h"
#include "xdriver.h"

#include <QFile>
#include <QHash>
#include <X11/keysym.h>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The settings of the run: every warning on, and the Standard rotation (the
// mode of a freshly loaded map chooser) at its first map.
constexpr int AlliesDefault = 25;
constexpr int AxisDefault = 30;
const std::string Settings = "[Settings]\nCheck1=1\nCheck2=1\nCheck3=1\nCheck4=1\nCheck5=1\n"
                             "Alliesspw=" +
                             std::to_string(AlliesDefault) +
                             "\nAxisspw=" + std::to_string(AxisDefault) +
                             "\ntcheck=1\nscheck=1\nccheck=1\n";

// The cues besides the maps' announcements.
namespace Cues {
const QString Warning = cueFileName(Cue::Warning).toString(); // 10 s left
const QString Klaxon = cueFileName(Cue::Klaxon).toString();   // 5 s
const QString Ding = cueFileName(Cue::Ding).toString();       // 3, 2 and 1 s
const QString Spawn = cueFileName(Cue::BigExplosion).toString();
const QString AlliesTeam = cueFileName(Cue::AlliesTeam).toString();
const QString AxisTeam = cueFileName(Cue::AxisTeam).toString();
} // namespace Cues

// A press comes at least this long after the one before.
constexpr auto PressGap = 4s;
// Presses that write the count (a restart, or a new spawn time) come within
// this time after a spawn and before the period's first cue, so that the count
// then runs down to all its cues again.
constexpr auto WritingTime = 20s;
// The silence kept before every cue, so that the sink shows where each begins.
constexpr auto CueGap = 250ms;
// Presses come this long after a tick, and the label is read this long after.
constexpr auto PressAfterTick = 300ms;
constexpr auto ReadAfterTick = 600ms;
// A cue counts as heard when it begins at the sink within this time.
constexpr auto CueEarly = 20ms;
constexpr auto CueLate = 400ms;

enum class Press
{
    Map,
    Team,
    Reset,
    Start,
    Stop
};

uint32_t keyOf(Press press)
{
    switch (press) {
    case Press::Map:
        return XK_KP_Multiply;
    case Press::Team:
        return XK_KP_Divide;
    case Press::Reset:
        return XK_Home;
    case Press::Start:
        return XK_Insert;
    case Press::Stop:
        return XK_Prior;
    }
    return XK_Insert;
}

// The presses of the first half of the run, in turn; the second half presses
// only the map rotation, so that the count runs for a long stretch without a
// restart before its ticks are checked at the end.
constexpr Press FirstHalf[] = {Press::Map,   Press::Team, Press::Map,
                               Press::Reset, Press::Map,  Press::Start};

struct Map
{
    QString sound;
    int allies;
    int axis;
};

Map mapAt(int position)
{
    const RotationStop &stop = standardRotation[std::size_t(position) - 1];
    const QStringList fields = presetFields(stop.preset.toString());
    return {cueFileName(stop.cue).toString(), fields.at(2).toInt(), fields.at(4).toInt()};
}

// What the program should show and sound, followed from the same inputs as
// the program gets them: the settings above, Allies chosen, and the presses.
class Expected
{
public:
    Expected() { setSpawnTime(enemyDefault()); }

    int count() const { return m_count; }
    bool running() const { return m_running; }
    TimePoint phaseStart() const { return m_phaseStart; }
    TimePoint nextTick() const { return m_phaseStart + std::chrono::seconds(m_ticks + 1); }

    // One tick of the countdown; the cue it sounds, or nothing.
    QString tick()
    {
        ++m_ticks;
        switch (--m_count) {
        case 10:
            return Cues::Warning;
        case 5:
            return Cues::Klaxon;
        case 3:
        case 2:
        case 1:
            return Cues::Ding;
        case 0:
            m_count = m_spawnTime;
            return Cues::Spawn;
        }
        return {};
    }

    // A press at this moment; the cue it sounds, or nothing.
    QString press(Press press, TimePoint at)
    {
        switch (press) {
        case Press::Map: {
            const Map map = mapAt(m_position);
            m_position = m_position % int(standardRotation.size()) + 1;
            m_alliesDefault = map.allies;
            m_axisDefault = map.axis;
            setSpawnTime(enemyDefault());
            return map.sound;
        }
        case Press::Team:
            m_allies = !m_allies;
            setSpawnTime(enemyDefault());
            start(at);
            return m_allies ? Cues::AlliesTeam : Cues::AxisTeam;
        case Press::Reset:
            m_count = m_spawnTime;
            if (m_running)
                restartPhase(at);
            return {};
        case Press::Start:
            start(at);
            return {};
        case Press::Stop:
            m_running = false;
            return {};
        }
        return {};
    }

    // Whether the press writes the count: a restart, or a new spawn time.
    bool writesCount(Press press) const
    {
        if (press != Press::Map)
            return true;
        const Map map = mapAt(m_position);
        return (m_allies ? map.axis : map.allies) != m_spawnTime;
    }

private:
    int enemyDefault() const { return m_allies ? m_axisDefault : m_alliesDefault; }

    // The box copies a new text into the label; the same text is no change.
    void setSpawnTime(int seconds)
    {
        if (seconds != m_spawnTime)
            m_count = m_spawnTime = seconds;
    }

    void start(TimePoint at)
    {
        m_running = true;
        m_count = m_spawnTime;
        restartPhase(at);
    }

    void restartPhase(TimePoint at)
    {
        m_phaseStart = at;
        m_ticks = 0;
    }

    bool m_allies = true;
    int m_alliesDefault = AlliesDefault;
    int m_axisDefault = AxisDefault;
    int m_spawnTime = 0; // the spawn time box
    int m_count = 0;     // the countdown label
    int m_position = 1;  // of the Standard rotation
    bool m_running = false;
    TimePoint m_phaseStart;
    long m_ticks = 0;
};

// The largest value the label can show in this run.
int largestCount()
{
    int largest = std::max(AlliesDefault, AxisDefault);
    for (int position = 1; position <= int(standardRotation.size()); ++position)
        largest = std::max({largest, mapAt(position).allies, mapAt(position).axis});
    return largest;
}

struct DueCue
{
    TimePoint at;
    QString sound;
};

// How long each cue sounds, from the program's WAV files.
class CueLengths
{
public:
    // Empty when every cue file could be read; otherwise the first that could not.
    QString load(const QString &folder)
    {
        QStringList sounds{Cues::Warning, Cues::Klaxon,     Cues::Ding,
                           Cues::Spawn,   Cues::AlliesTeam, Cues::AxisTeam};
        for (const RotationStop &stop : standardRotation)
            sounds.append(cueFileName(stop.cue).toString());
        for (const QString &sound : sounds) {
            QFile file(programFile(folder, sound));
            const auto wav = file.open(QIODevice::ReadOnly) ? readWav(file) : std::nullopt;
            if (!wav)
                return sound;
            m_lengths[sound] = std::chrono::duration_cast<BenchClock::duration>(
                std::chrono::duration<double>(double(wav->frames()) / wav->sampleRate));
        }
        return {};
    }

    BenchClock::duration operator[](const QString &sound) const { return m_lengths.value(sound); }

private:
    QHash<QString, BenchClock::duration> m_lengths;
};

// Whether a press at this moment keeps every cue apart: the last cue has
// ended before the press's own cue begins, and that one before the next
// ticks' cues.
bool keepsCuesApart(const Expected &expected, const std::vector<DueCue> &heard, Press press,
                    TimePoint at, const CueLengths &lengths)
{
    Expected after = expected;
    std::vector<DueCue> cues;
    if (!heard.empty())
        cues.push_back(heard.back());
    if (const QString sound = after.press(press, at); !sound.isEmpty())
        cues.push_back({at, sound});
    for (int tick = 0; tick < 3 && after.running(); ++tick) {
        const TimePoint due = after.nextTick();
        if (const QString sound = after.tick(); !sound.isEmpty())
            cues.push_back({due, sound});
    }
    for (std::size_t i = 1; i < cues.size(); ++i) {
        if (cues[i].at < cues[i - 1].at + lengths[cues[i - 1].sound] + CueGap)
            return false;
    }
    return true;
}

using Image = XDriver::Image;

// The countdown label within the main window: the one area of its background
// colour, RGB 0, 255, 255.
std::optional<XDriver::Area> findLabel(XDriver &x, xcb_window_t window)
{
    const auto whole = x.area(window);
    if (!whole)
        return std::nullopt;
    const Image image = x.image(window, *whole);
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int xi = 0; xi < image.width; ++xi) {
            if (image.rgb(xi, y) != 0x00ffff)
                continue;
            left = std::min(left, xi);
            right = std::max(right, xi);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right - left < 10 || bottom - top < 8)
        return std::nullopt;
    return XDriver::Area{left, top, right - left + 1, bottom - top + 1};
}

// Puts a number into the spawn time box, which has the keyboard: Ctrl+A, then
// the digits, so every text on the way is a number the box accepts.
void typeNumber(XDriver &x, int number)
{
    x.chord({XK_Control_L, XK_a});
    for (const char digit : std::to_string(number))
        x.tapKey(XK_0 + uint32_t(digit - '0'));
}

using Catalogue = std::map<Image, int>;

// Types every value from 1 to largest into the spawn time box and keeps the
// label's picture of each. The label is taken once it shows a picture not
// seen before (the texts on the way, such as 3 before 35, were seen) and has
// stayed so for a moment.
std::string learnLabel(XDriver &x, xcb_window_t window, const XDriver::Area &label, int largest,
                       Catalogue &catalogue)
{
    for (int value = 1; value <= largest; ++value) {
        const Image before = x.image(window, label);
        typeNumber(x, value);
        const TimePoint deadline = BenchClock::now() + 3s;
        Image shown;
        for (;;) {
            std::this_thread::sleep_for(50ms);
            const Image now = x.image(window, label);
            if (now == shown && now != before && !catalogue.count(now))
                break;
            shown = now;
            if (BenchClock::now() > deadline)
                return "the label did not show the typed " + std::to_string(value);
        }
        catalogue[shown] = value;
    }
    return {};
}

// The moment the label stops showing `before`, watched from just before the
// tick is due; nothing when it did not change within 200 ms.
std::optional<TimePoint> watchTick(XDriver &x, xcb_window_t window, const XDriver::Area &label,
                                   const Image &before, TimePoint due)
{
    std::this_thread::sleep_until(due - 2ms);
    for (;;) {
        const bool changed = x.image(window, label) != before;
        const TimePoint at = BenchClock::now();
        if (changed)
            return at;
        if (at > due + 200ms)
            return std::nullopt;
        std::this_thread::sleep_for(200us);
    }
}

struct RssSample
{
    double seconds; // since Start
    long kib;
};

// KiB per second, by least squares.
double trend(const std::vector<RssSample> &samples)
{
    double meanT = 0, meanK = 0;
    for (const RssSample &sample : samples) {
        meanT += sample.seconds;
        meanK += double(sample.kib);
    }
    meanT /= double(samples.size());
    meanK /= double(samples.size());
    double covariance = 0, variance = 0;
    for (const RssSample &sample : samples) {
        covariance += (sample.seconds - meanT) * (double(sample.kib) - meanK);
        variance += (sample.seconds - meanT) * (sample.seconds - meanT);
    }
    return variance > 0 ? covariance / variance : 0;
}

std::string signedKib(double kib)
{
    return (kib >= 0 ? "+" : "") + fixed(kib, 0) + " KiB";
}

struct TickSeen
{
    TimePoint phaseStart;
    TimePoint due;
    double offsetMs;
};

struct Mismatch
{
    double seconds;
    int expected;
    int seen; // INT_MIN: a picture the label never showed while typed
};

void notMeasured(const std::string &why)
{
    printRow("Soak", "not measured: " + why, "-", "-", "NO");
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string program = optionValue(argc, argv, "--program", "");
    const double minutes = std::max(0.5, std::stod(optionValue(argc, argv, "--minutes", "3")));
    const auto length = std::chrono::duration_cast<BenchClock::duration>(
        std::chrono::duration<double, std::ratio<60>>(minutes));
    const auto warmUp = std::min<BenchClock::duration>(60s, length / 3);
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    CueLengths lengths;
    const QString folder = QString::fromStdString(std::filesystem::path(program).parent_path());
    if (const QString unreadable = lengths.load(folder); !unreadable.isEmpty()) {
        notMeasured("cannot read the cue " + unreadable.toStdString() + " beside the program");
        return 1;
    }
    std::string problem;
    XDriver x;
    if (!x.error().isEmpty() || !writeProgramSettings(Settings, problem)) {
        notMeasured(problem.empty() ? x.error().toStdString() : problem);
        return 1;
    }
    SinkRecorder recorder(qEnvironmentVariable("VORLENT_TEST_SINK"), QString(),
                          SinkRecorder::Keep::Arrivals);
    if (const QString error = recorder.start(); !error.isEmpty()) {
        notMeasured(error.toStdString());
        return 1;
    }
    x.watchMappedWindows();

    progress("soak: " + fixed(minutes, 1) + " minutes of the program counting");
    ChildProcess vorlent({program});
    const pid_t pid = vorlent.pid();
    const ProgramStart opened = openMainWindow(x);
    if (!opened.main) {
        notMeasured(opened.problem);
        return 1;
    }
    if (!opened.problem.empty())
        printNote("Soak: " + opened.problem + ".");
    const xcb_window_t window = opened.main->window;

    // The main window's first control, the Allies option, has the focus: the
    // space bar chooses the team, which puts the Axis default into the box and
    // the label.
    x.focus(window);
    x.tapKey(XK_space);
    std::optional<XDriver::Area> label;
    for (int attempt = 0; attempt < 10 && !label; ++attempt) {
        std::this_thread::sleep_for(500ms);
        label = findLabel(x, window);
    }
    if (!label) {
        notMeasured("the countdown label was not found in the main window");
        return 1;
    }
    // The spawn time box lies left of and above the label, as designed.
    x.click(window, label->x + label->width / 2 - 140, label->y + label->height / 2 - 63);
    Catalogue catalogue;
    if (const std::string error = learnLabel(x, window, *label, largestCount(), catalogue);
        !error.empty()) {
        notMeasured(error);
        return 1;
    }
    Expected expected;
    typeNumber(x, expected.count());
    // From now on the keys go to no window, as when a game has the keyboard:
    // only the system-wide hotkeys act.
    x.focus(XCB_NONE);
    std::this_thread::sleep_for(500ms);

    std::vector<DueCue> cues;
    std::vector<TickSeen> ticks;
    std::vector<Mismatch> mismatches;
    std::vector<RssSample> rss;
    std::map<Press, int> presses;
    int readings = 0, unseenTicks = 0;
    Image shown;

    const TimePoint start = BenchClock::now();
    x.tapKey(keyOf(Press::Start));
    expected.press(Press::Start, start);
    const TimePoint restartsEnd = start + length / 2;
    const TimePoint end = start + length;
    TimePoint lastPress = start;
    std::size_t nextPress = 0;
    TimePoint lastSpawn = start; // or Start
    const auto seconds = [&](TimePoint at) { return toMs(at - start) / 1000; };
    const auto readLabel = [&](TimePoint at) {
        std::this_thread::sleep_until(at);
        shown = x.image(window, *label);
        const auto found = catalogue.find(shown);
        const int seen = found == catalogue.end() ? INT_MIN : found->second;
        ++readings;
        if (seen != expected.count())
            mismatches.push_back({seconds(at), expected.count(), seen});
        rss.push_back({seconds(BenchClock::now()), statusKiB(pid, "VmRSS")});
    };
    const auto press = [&](Press kind) {
        const TimePoint at = BenchClock::now();
        x.tapKey(keyOf(kind));
        if (const QString sound = expected.press(kind, at); !sound.isEmpty())
            cues.push_back({at, sound});
        ++presses[kind];
        lastPress = at;
    };

    readLabel(start + ReadAfterTick);
    TimePoint due;
    for (;;) {
        due = expected.nextTick();
        const auto changed = watchTick(x, window, *label, shown, due);
        if (changed)
            ticks.push_back({expected.phaseStart(), due, toMs(*changed - due)});
        else
            ++unseenTicks;
        if (const QString sound = expected.tick(); !sound.isEmpty()) {
            cues.push_back({due, sound});
            if (sound == Cues::Spawn)
                lastSpawn = due;
        }
        if (due >= end || !vorlent.running())
            break;

        const TimePoint slot = due + PressAfterTick;
        std::this_thread::sleep_until(slot);
        // While the next press in turn has to wait, the map rotation fills in
        // when its next map keeps the spawn time.
        const auto allowed = [&](Press kind) {
            const bool writing = expected.writesCount(kind);
            return (!writing || (slot < lastSpawn + WritingTime && expected.count() > 10)) &&
                   keepsCuesApart(expected, cues, kind, slot, lengths);
        };
        const Press inTurn =
            slot < restartsEnd ? FirstHalf[nextPress % std::size(FirstHalf)] : Press::Map;
        if (slot - lastPress >= PressGap) {
            if (allowed(inTurn)) {
                press(inTurn);
                ++nextPress;
            } else if (inTurn != Press::Map && !expected.writesCount(Press::Map) &&
                       allowed(Press::Map)) {
                press(Press::Map);
            }
        }
        readLabel(due + ReadAfterTick);
        if (readings % 300 == 0)
            progress("soak: minute " + std::to_string(readings / 60) + ", " +
                     std::to_string(mismatches.size()) + " count(s) not as expected so far");
    }
    // Stop: the label keeps its count, and no tick or cue follows.
    std::this_thread::sleep_until(due + PressAfterTick);
    press(Press::Stop);
    for (const auto after : {ReadAfterTick, ReadAfterTick + 1s, ReadAfterTick + 2s})
        readLabel(due + after);
    if (!cues.empty())
        std::this_thread::sleep_until(cues.back().at + lengths[cues.back().sound] + 500ms);
    const long peak = statusKiB(pid, "VmHWM");
    const bool survived = vorlent.running();
    vorlent.stop();

    // The count.
    const std::string run = fixed(minutes, 1) + " min";
    printRow("Soak " + run +
                 ": count on the screen each second, as restart + elapsed s and "
                 "the presses predict it",
             std::to_string(readings - int(mismatches.size())) + " of " + std::to_string(readings) +
                 " readings",
             "-", "all", yesNo(survived && readings > 0 && mismatches.empty()));
    for (std::size_t i = 0; i < std::min<std::size_t>(3, mismatches.size()); ++i) {
        const Mismatch &m = mismatches[i];
        printNote("Soak: at " + fixed(m.seconds, 1) + " s the label showed " +
                  (m.seen == INT_MIN ? std::string("an unknown picture") : std::to_string(m.seen)) +
                  ", expected " + std::to_string(m.expected) + ".");
    }
    std::vector<double> offsets;
    for (const TickSeen &tick : ticks)
        offsets.push_back(tick.offsetMs);
    printRow("Soak: tick offset from restart + n s, on the screen, " +
                 std::to_string(offsets.size()) + " ticks (median / p99 / max)",
             triple(summarize(offsets)), "-", "-", "-");
    // The last stretch without a restart: its last ticks against its first.
    std::vector<double> stretch;
    for (const TickSeen &tick : ticks) {
        if (tick.phaseStart == ticks.back().phaseStart)
            stretch.push_back(tick.offsetMs);
    }
    const std::size_t five = std::min<std::size_t>(5, stretch.size());
    const double atEnd =
        summarize(std::vector<double>(stretch.end() - long(five), stretch.end())).median;
    const double atBeginning =
        summarize(std::vector<double>(stretch.begin(), stretch.begin() + long(five))).median;
    const double stretchMinutes =
        ticks.empty() ? 0 : toMs(ticks.back().due - ticks.back().phaseStart) / 60000;
    printRow("Soak: tick offset at the end, median of the last 5, after " +
                 fixed(stretchMinutes, 1) + " min without a restart",
             signedMs(atEnd), "-", "within +-5 ms", yesNo(five > 0 && std::abs(atEnd) <= 5));
    printNote("Soak: the last stretch's first 5 ticks were " + signedMs(atBeginning) +
              " off (median), its last 5 " + signedMs(atEnd) + "; " + std::to_string(unseenTicks) +
              " tick(s) did not change the label within 200 ms of their time.");

    // Memory.
    std::vector<RssSample> settled;
    for (const RssSample &sample : rss) {
        if (sample.seconds >= toMs(warmUp) / 1000 && sample.kib > 0)
            settled.push_back(sample);
    }
    const std::string warm = fixed(toMs(warmUp) / 1000, 0) + " s";
    if (settled.size() < 2) {
        printRow("Soak: resident memory", "not measured: too few samples", "-", "-", "NO");
    } else {
        const long growth = settled.back().kib - settled.front().kib;
        printRow("Soak: resident memory after the warm-up (" + warm + ") / at the end",
                 mib(settled.front().kib) + " / " + mib(settled.back().kib) + " (" +
                     signedKib(double(growth)) + ")",
                 "-", "no growth (< 0.25 MiB)", yesNo(growth < 256));
        const double perSecond = trend(settled);
        const double overRun = perSecond * (settled.back().seconds - settled.front().seconds);
        printRow("Soak: resident memory trend after the warm-up (least squares, " +
                     std::to_string(settled.size()) + " samples)",
                 signedKib(perSecond * 3600) + "/h (" + signedKib(overRun) + " over the run)", "-",
                 "< 0.25 MiB over the run", yesNo(overRun < 256));
    }
    printNote("Soak: peak resident memory (VmHWM) " + mib(peak) + ".");

    // The cues: each due one began at the sink soon after its tick or press.
    const std::vector<TimePoint> onsets = recorder.onsets();
    auto onset = std::lower_bound(onsets.begin(), onsets.end(), start);
    const auto firstOnset = onset;
    std::vector<double> latencies;
    std::vector<std::string> lost;
    for (const DueCue &cue : cues) {
        while (onset != onsets.end() && *onset < cue.at - CueEarly)
            ++onset;
        if (onset != onsets.end() && *onset < cue.at + CueLate) {
            latencies.push_back(toMs(*onset - cue.at));
            ++onset;
        } else {
            lost.push_back(cue.sound.mid(1).toStdString() + " at " + fixed(seconds(cue.at), 1) +
                           " s");
        }
    }
    const long unexpected = long(onsets.end() - firstOnset) - long(latencies.size());
    printRow("Soak: cues begun at the sink, of those due from ticks and presses",
             std::to_string(latencies.size()) + " of " + std::to_string(cues.size()) + " (" +
                 std::to_string(unexpected) + " unexpected)",
             "-", "all, none unexpected", yesNo(!cues.empty() && lost.empty() && unexpected == 0));
    for (std::size_t i = 0; i < std::min<std::size_t>(3, lost.size()); ++i)
        printNote("Soak: no cue began for " + lost[i] + ".");
    printNote("Soak: from tick or press to the cue's start at the sink: " +
              triple(summarize(latencies)) + " (median / p99 / max).");
    int pressCount = 0;
    for (const auto &[kind, count] : presses)
        pressCount += kind == Press::Stop ? 0 : count;
    printNote("Soak: hotkeys pressed: " + std::to_string(presses[Press::Map]) + " map rotation, " +
              std::to_string(presses[Press::Team]) + " team switch, " +
              std::to_string(presses[Press::Reset]) + " Reset, " +
              std::to_string(presses[Press::Start]) +
              " Start while counting and one Stop at the "
              "end; one press every " +
              fixed(toMs(length) / 1000 / std::max(1, pressCount), 1) + " s on average.");
    if (!survived)
        printNote("Soak: the program ended before the soak did.");
    return 0;
}
