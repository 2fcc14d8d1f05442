// The countdown's timing as the main window runs it: how late each tick comes
// against the moment it is due (Start + n seconds), idle and with every
// processor busy, and how long after the tick its cue reaches the sound
// server. A plain coarse 1000 ms QTimer runs beside it in the same event loop
// as the baseline.
//
// Needs an X server (the window is shown on xcb, as the program shows it) and
// a PulseAudio server whose null sink is named by VORLENT_TEST_SINK.

#include "app/application.h"
#include "benchclock.h"
#include "busyload.h"
#include "options.h"
#include "platform/deadlinetimer.h"
#include "report.h"
#include "sinkrecorder.h"
#include "windows/frmmain.h"
#include "windows/programwindows.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>

namespace {

using namespace std::chrono_literals;

void wait(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Tick
{
    long number;          // n: due n seconds after Start
    TimePoint startedAt;  // the handler began
    TimePoint finishedAt; // the label shows the new count and the cue is handed over
    QString shown;
};

// Watches the main window's countdown timer: the moment its wake-up is
// delivered (an event filter on what it waits on inside: a timerfd's socket
// notifier, or a QTimer where there is no timerfd) and the moment the tick
// handler has finished (a connection made after the window's own).
class TickProbe : public QObject
{
public:
    explicit TickProbe(frmMain *window) : m_window(window)
    {
        for (QObject *inner : window->SpawnTimer->children())
            inner->installEventFilter(this);
        connect(window->SpawnTimer, &DeadlineTimer::timeout, this, [this](int dueTicks) {
            const TimePoint now = BenchClock::now();
            const TimePoint started = m_started.value_or(now);
            for (int i = 0; i < dueTicks; ++i)
                ticks.push_back({++m_count, started, now, m_window->lblShowEnemySpawn->text()});
            m_started.reset();
        });
    }

    void restart()
    {
        ticks.clear();
        m_count = 0;
    }

    std::vector<Tick> ticks;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer || event->type() == QEvent::SockAct)
            m_started = BenchClock::now();
        return false;
    }

private:
    frmMain *m_window;
    long m_count = 0;
    std::optional<TimePoint> m_started;
};

// Where the count stands at the end: the offset of the last ticks from their
// due times, the median of five so that one late wake-up does not decide it.
double driftAtEnd(const std::vector<double> &signedOffsets)
{
    const std::size_t last = std::min<std::size_t>(5, signedOffsets.size());
    return summarize(std::vector<double>(signedOffsets.end() - long(last), signedOffsets.end()))
        .median;
}

struct Phase
{
    std::string name;
    bool busy;
};

void runPhase(const Phase &phase, frmMain *window, TickProbe &probe, SinkRecorder *recorder,
              int tickCount, const QString &spawnTime, bool &firstCueOfRun)
{
    progress("countdown, " + phase.name + ": " + std::to_string(tickCount) + " ticks");
    std::optional<BusyLoad> load;
    if (phase.busy) {
        load.emplace(processorCount());
        wait(1s);
    }

    QEventLoop loop;
    std::vector<TimePoint> baselineTicks;
    // Both timers have ticked often enough: stop. Checked as they tick, so
    // nothing else wakes the event loop up meanwhile.
    const auto quitWhenDone = [&] {
        if (long(probe.ticks.size()) >= tickCount && long(baselineTicks.size()) >= tickCount)
            loop.quit();
    };
    QTimer baseline; // coarse, the default type
    baseline.setInterval(1000);
    QObject::connect(&baseline, &QTimer::timeout, &baseline, [&] {
        baselineTicks.push_back(BenchClock::now());
        quitWhenDone();
    });
    const QMetaObject::Connection afterTick =
        QObject::connect(window->SpawnTimer, &DeadlineTimer::timeout, &loop, quitWhenDone);

    probe.restart();
    const TimePoint start = BenchClock::now();
    window->cmdStart->click();
    const TimePoint baselineStart = BenchClock::now();
    baseline.start();
    QTimer::singleShot(std::chrono::seconds(tickCount + 15), &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(afterTick);
    window->cmdStop->click();
    baseline.stop();
    // The last cue reaches the sink while the load still runs.
    wait(1500ms);
    load.reset();

    std::vector<double> offsets, signedOffsets, handlerMs;
    for (const Tick &tick : probe.ticks) {
        if (tick.number > tickCount)
            break;
        const double offset = toMs(tick.finishedAt - (start + std::chrono::seconds(tick.number)));
        offsets.push_back(std::abs(offset));
        signedOffsets.push_back(offset);
        handlerMs.push_back(toMs(tick.finishedAt - tick.startedAt));
    }
    std::vector<double> baselineOffsets, baselineSigned;
    for (std::size_t i = 0; i < baselineTicks.size() && long(i) < tickCount; ++i) {
        const double offset =
            toMs(baselineTicks[i] - (baselineStart + std::chrono::seconds(long(i) + 1)));
        baselineOffsets.push_back(std::abs(offset));
        baselineSigned.push_back(offset);
    }
    const Summary ours = summarize(offsets);
    const Summary plain = summarize(baselineOffsets);
    printRow("Tick offset from Start + n s, " + phase.name + ", " + std::to_string(ours.count) +
                 " ticks (median / p99 / max)",
             triple(ours), triple(plain, 1), "< 1 / - / < 5 ms",
             yesNo(ours.count == std::size_t(tickCount) && ours.median < 1 && ours.max < 5));
    const double drift = driftAtEnd(signedOffsets);
    printRow("Tick drift at the end, " + phase.name + " (median of last 5)", signedMs(drift, 2),
             signedMs(driftAtEnd(baselineSigned), 1), "within +-2 ms",
             yesNo(!signedOffsets.empty() && std::abs(drift) <= 2));
    printNote("Tick handler run time, " + phase.name + ": " + triple(summarize(handlerMs), 3) +
              " (median / p99 / max).");

    if (!recorder)
        return;
    // The cues that the schedule plays with every warning switched on: the
    // warnings at 10, 5, 3, 2 and 1 and the spawn cue, whose tick shows the
    // spawn time again.
    const std::set<QString> cueCounts{"10", "5", "3", "2", "1", spawnTime};
    std::vector<double> latencies;
    int missed = 0;
    for (const Tick &tick : probe.ticks) {
        if (tick.number > tickCount || !cueCounts.count(tick.shown))
            continue;
        const auto heard = recorder->firstSoundBetween(tick.startedAt, tick.startedAt + 900ms);
        if (!heard) {
            ++missed;
            continue;
        }
        const double latency = toMs(*heard - tick.startedAt);
        if (firstCueOfRun) {
            printNote("The run's first cue also connects to the sound server: " +
                      fixed(latency, 2) + " ms from its tick to the sink.");
            firstCueOfRun = false;
        }
        latencies.push_back(latency);
    }
    const Summary cues = summarize(latencies);
    printRow("Cue latency, tick to first sample at the sink, " + phase.name + ", " +
                 std::to_string(cues.count) + " cues (median / p99 / max)",
             triple(cues), "-", "median < 5 ms", yesNo(cues.count > 0 && cues.median < 5));
    if (missed > 0)
        printNote(std::to_string(missed) + " cue(s) of the " + phase.name +
                  " phase never reached the sink.");
}

} // namespace

int main(int argc, char *argv[])
{
    const int tickCount = std::max(1, std::stoi(optionValue(argc, argv, "--ticks", "60")));
    qputenv("QT_QPA_PLATFORM", "xcb");
    setUpWindowSystem(); // as the program starts
    QApplication app(argc, argv);
    setUpApplication(app);

    SinkRecorder recorder(qEnvironmentVariable("VORLENT_TEST_SINK"));
    const std::string recorderError = recorder.start().toStdString();
    if (!recorderError.empty())
        printNote("Cue latency not measured: " + recorderError + ".");

    ProgramWindows windows;
    windows.show<frmMain>();
    frmMain *window = windows.window<frmMain>();
    // A period of 12 s with every warning on: every cue of the schedule plays,
    // and each one has ended before the next begins.
    const QString spawnTime = QStringLiteral("12");
    window->optAlliesTeam->click();
    window->txtNewSpawnTime->setText(spawnTime);
    TickProbe probe(window);
    wait(500ms);

    bool firstCueOfRun = true;
    SinkRecorder *cues = recorderError.empty() ? &recorder : nullptr;
    runPhase({"idle", false}, window, probe, cues, tickCount, spawnTime, firstCueOfRun);
    runPhase({"all " + std::to_string(processorCount()) + " cores busy", true}, window, probe, cues,
             tickCount, spawnTime, firstCueOfRun);
    return 0;
}
