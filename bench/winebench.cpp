// The Windows program under Wine, measured from outside where the Linux
// benchmarks measure it from inside: installed silently into a Wine prefix of
// its own (cue files replaced by tones, both teams' spawn time 12 s, so every
// period plays every cue), on the benchmark command's X server and null sink.
//
// - start-up: from the start of `wine vorlent.exe` to the splash window's
//   MapNotify and on to the main window, against the minimal Qt window built
//   for Windows the same way, started alike, in alternation;
// - the countdown: the team key typed into a Wine window that stands in for
//   the game starts it; each cue's arrival at the sink against press + n s,
//   the tick and the sound together, as nothing else of a tick shows outside;
//   and the drift at the end;
// - hotkeys: the rotation key typed into the game, to its cue at the sink;
// - peak memory (VmHWM) of the program's process and of the minimal window's.
//
// Wine is not Windows: these figures are Wine's and the program's together.
//
//   bench_wine --installer SETUP.EXE --baseline MINIMAL.EXE --key-recorder GAME.EXE
//              [--ticks N] [--presses N] [--runs N]

#include "benchclock.h"
#include "options.h"
#include "procstats.h"
#include "programflow.h"
#include "report.h"
#include "sinkrecorder.h"
#include "wineprefix.h"
#include "xdriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <X11/keysym.h>
#include <algorithm>
#include <csignal>
#include <thread>

namespace {

using namespace std::chrono_literals;

const QString InstallFolder = QStringLiteral("C:\\Program Files\\Vorlent");
const QString SettingsKey =
    QStringLiteral("HKCU\\Software\\VB and VBA Program Settings\\Vorlent\\Settings");
constexpr int SpawnSeconds = 12;
// When each cue of a 12 s period comes after the period's start: the
// warnings at 10, 5, 3, 2 and 1 s left, the spawn at 0.
const std::vector<int> CueSeconds{2, 7, 9, 10, 11, 12};
constexpr int WineMs = 120000;

// The Linux process of a Windows program running under Wine (its command line
// names the executable); 0 when none runs.
pid_t processOf(const QString &executable)
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (number && commandLine.open(QIODevice::ReadOnly) &&
            commandLine.readAll().split('\0').value(0).endsWith(executable.toUtf8()))
            return pid;
    }
    return 0;
}

// Ends a Windows program under Wine at once, and waits until it is gone.
void endProcess(const QString &executable)
{
    for (int i = 0; i < 100; ++i) {
        const pid_t pid = processOf(executable);
        if (pid == 0)
            return;
        ::kill(pid, SIGKILL);
        std::this_thread::sleep_for(50ms);
    }
}

// The arrival of the first sound at the sink after `from`, within patience.
std::optional<TimePoint> soundAfter(const SinkRecorder &recorder, TimePoint from,
                                    std::chrono::milliseconds patience)
{
    const TimePoint until = from + patience;
    while (BenchClock::now() < until) {
        if (const auto sound = recorder.firstSoundBetween(from, until))
            return sound;
        std::this_thread::sleep_for(5ms);
    }
    return recorder.firstSoundBetween(from, until);
}

std::string spread(const std::vector<double> &values)
{
    if (values.empty())
        return "no run";
    const Summary summary = summarize(values);
    return fixed(*std::min_element(values.begin(), values.end()), 0) + " / " +
           fixed(summary.median, 0) + " / " + fixed(summary.max, 0) + " ms";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString installer = QString::fromStdString(optionValue(argc, argv, "--installer", ""));
    const QString baseline = QString::fromStdString(optionValue(argc, argv, "--baseline", ""));
    const QString game = QString::fromStdString(optionValue(argc, argv, "--key-recorder", ""));
    const int ticks = std::stoi(optionValue(argc, argv, "--ticks", "60"));
    const int presses = std::stoi(optionValue(argc, argv, "--presses", "50"));
    const int runs = std::stoi(optionValue(argc, argv, "--runs", "10"));
    const auto fail = [](const std::string &problem) {
        printRow("Under Wine", "not measured: " + problem, "-", "-", "NO");
        return 1;
    };

    XDriver x;
    if (!x.error().isEmpty())
        return fail(x.error().toStdString());
    SinkRecorder recorder(qEnvironmentVariable("VORLENT_TEST_SINK"), QString(),
                          SinkRecorder::Keep::Arrivals);
    if (const QString error = recorder.start(); !error.isEmpty())
        return fail(error.toStdString());

    progress("Under Wine: a prefix of its own, and the installer ...");
    WinePrefix wine;
    if (!wine.error().isEmpty())
        return fail(wine.error().toStdString());
    if (wine.run({installer, QStringLiteral("/S")}, WineMs).exitCode != 0 ||
        !wine.waitUntilIdle(WineMs))
        return fail("the installer " + installer.toStdString() + " did not install");
    const QString folder = wine.linuxPath(InstallFolder);
    for (const char *cue : {"Warning.wav", "Klaxon.wav", "Ding.wav", "BigExplosion.wav",
                            "Battery.wav", "AlliesTeam.wav"}) {
        const QString file = folder + u'/' + QLatin1String(cue);
        QFile::remove(file);
        writeToneWav(file, 1000, 0.3);
    }
    for (const char *key : {"Alliesspw", "Axisspw"})
        wine.run({"reg", "add", SettingsKey, "/v", key, "/d", QString::number(SpawnSeconds), "/f"},
                 WineMs);
    const QString minimal = QFileInfo(baseline).fileName();
    QFile::copy(baseline, folder + u'/' + minimal);

    // The game, for the keys; it also keeps Wine's server running between
    // the runs, as the system's services run on Windows.
    QProcess gameProcess;
    wine.start(gameProcess, {game, QStringLiteral("C:\\game-keys.txt")});
    x.watchMappedWindows();
    const auto gameWindow = x.waitForMap(QStringLiteral("Vorlent test game"), 60s);
    if (!gameWindow)
        return fail("the game's window did not show");

    progress("Under Wine: start-up runs ...");
    std::vector<double> splashMs, mainMs, minimalMs;
    long minimalPeak = -1;
    std::string startProblem;
    for (int run = 0; run < runs; ++run) {
        x.forgetMapped();
        QProcess program;
        TimePoint started = BenchClock::now();
        wine.start(program, {InstallFolder + QStringLiteral("\\vorlent.exe")});
        const ProgramStart start = openMainWindow(x);
        if (start.splash && start.main) {
            splashMs.push_back(toMs(start.splash->at - started));
            mainMs.push_back(toMs(start.main->at - started));
        } else {
            startProblem = start.problem;
        }
        endProcess(QStringLiteral("vorlent-gui.exe"));
        endProcess(QStringLiteral("vorlent.exe"));
        program.waitForFinished(WineMs);

        x.forgetMapped();
        QProcess window;
        started = BenchClock::now();
        wine.start(window, {InstallFolder + u'\\' + minimal});
        if (const auto shown = x.waitForMap(MinimalWindowTitle, 30s)) {
            minimalMs.push_back(toMs(shown->at - started));
            minimalPeak = std::max(minimalPeak, statusKiB(processOf(minimal), "VmHWM"));
        }
        endProcess(minimal);
        window.waitForFinished(WineMs);
    }
    printRow("Under Wine: start of wine vorlent.exe to the splash window, " +
                 std::to_string(splashMs.size()) + " runs (min / median / max)",
             spread(splashMs), spread(minimalMs) + " (minimal Qt window)", "-", "-");
    printRow(
        "Under Wine: start to the main window, Start and Ok pressed at once (min / median / max)",
        spread(mainMs), "-", "-", "-");
    if (!startProblem.empty())
        printNote("Under Wine, start-up: " + startProblem);

    progress("Under Wine: the countdown ...");
    QProcess program;
    wine.start(program, {InstallFolder + QStringLiteral("\\vorlent.exe")});
    const ProgramStart start = openMainWindow(x);
    if (!start.main)
        return fail(start.problem);
    const pid_t pid = processOf(QStringLiteral("vorlent-gui.exe"));
    x.focus(gameWindow->window);
    // Once the sink is quiet: the team key chooses Allies and starts the
    // countdown a full second after the press.
    recorder.waitForQuiet();
    const TimePoint pressed = BenchClock::now();
    x.tapKey(XK_KP_Divide);
    const int periods = std::max(1, ticks / SpawnSeconds);
    std::this_thread::sleep_for(std::chrono::seconds(periods * SpawnSeconds + 2));
    std::vector<double> offsets;
    for (int period = 0; period < periods; ++period) {
        for (int second : CueSeconds) {
            const TimePoint due = pressed + std::chrono::seconds(period * SpawnSeconds + second);
            if (const auto sound = recorder.firstSoundBetween(due - 300ms, due + 700ms))
                offsets.push_back(toMs(*sound - due));
        }
    }
    const std::size_t due = std::size_t(periods) * CueSeconds.size();
    printRow("Under Wine: cue at the sink from press + n s (tick and sound), " +
                 std::to_string(offsets.size()) + " of " + std::to_string(due) +
                 " cues (median / p99 / max)",
             offsets.empty() ? "no cue" : triple(summarize(offsets), 1), "-", "-", "-");
    if (offsets.size() >= 10) {
        const std::vector<double> first(offsets.begin(), offsets.begin() + 5);
        const std::vector<double> last(offsets.end() - 5, offsets.end());
        printRow("Under Wine: drift, median of the last 5 cues against the first 5",
                 signedMs(summarize(last).median - summarize(first).median, 1), "-", "-", "-");
    }
    wine.run({InstallFolder + QStringLiteral("\\vorlent.exe"), QStringLiteral("--stop")}, WineMs);

    progress("Under Wine: hotkey presses ...");
    std::vector<double> latencies;
    for (int press = 0; press < presses; ++press) {
        recorder.waitForQuiet();
        const TimePoint at = BenchClock::now();
        x.tapKey(XK_KP_Multiply);
        if (const auto sound = soundAfter(recorder, at, 2s))
            latencies.push_back(toMs(*sound - at));
    }
    printRow("Under Wine: rotation key typed into the game to its cue at the sink, " +
                 std::to_string(latencies.size()) + " of " + std::to_string(presses) +
                 " presses (median / p99 / max)",
             latencies.empty() ? "no cue" : triple(summarize(latencies), 1), "-", "-", "-");
    printRow("Under Wine: peak memory (VmHWM) of the program's process",
             mib(statusKiB(pid, "VmHWM")), mib(minimalPeak) + " (minimal Qt window)", "-", "-");
    printNote("Under Wine: Wine's start-up, its sound path (winepulse) and its own libraries are "
              "in these figures; they are not held to the goals of the Linux figures.");
    endProcess(QStringLiteral("vorlent-gui.exe"));
    return 0;
}
