// A session of the real program, driven as a user drives it: the splash
// window, the chooser, the main window, every other window opened once, a
// while stopped, then a countdown whose every period plays cues. Measures its
// memory (peak, and resident at the end of the first minute and at the end)
// and how often and how long its threads run while stopped and while counting.
// The baseline is a minimal Qt Widgets program with one empty window, measured
// over the same stopped window of time.
//
//   bench_session --program PATH --baseline PATH [--minutes M] [--window S]
//
// Uses the settings folder $XDG_CONFIG_HOME, which must be a private one.

#include "benchclock.h"
#include "childprocess.h"
#include "options.h"
#include "procstats.h"
#include "programflow.h"
#include "report.h"

#include <X11/keysym.h>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Notes the resident memory of a process four times a second.
class RssSampler
{
public:
    RssSampler(pid_t pid, TimePoint start)
        : m_thread([this, pid, start] {
              while (!m_stop) {
                  const long kib = statusKiB(pid, "VmRSS");
                  if (kib > 0) {
                      const std::lock_guard lock(m_mutex);
                      m_samples.push_back({BenchClock::now() - start, kib});
                  }
                  std::this_thread::sleep_for(250ms);
              }
          })
    {}
    ~RssSampler()
    {
        m_stop = true;
        m_thread.join();
    }

    // The last sample taken at or before this time after the start.
    long kibAt(BenchClock::duration after) const
    {
        const std::lock_guard lock(m_mutex);
        long kib = -1;
        for (const auto &[at, value] : m_samples) {
            if (at <= after)
                kib = value;
        }
        return kib;
    }

private:
    std::atomic<bool> m_stop = false;
    mutable std::mutex m_mutex;
    std::vector<std::pair<BenchClock::duration, long>> m_samples;
    std::thread m_thread;
};

// Both processes' activity over the same window of time, read four times a
// second so that threads that end meanwhile are still counted.
Activity measure(pid_t pid, std::chrono::seconds window, pid_t baselinePid = 0,
                 Activity *baseline = nullptr)
{
    ActivityMeter ours(pid);
    std::optional<ActivityMeter> theirs;
    if (baselinePid)
        theirs.emplace(baselinePid);
    const TimePoint end = BenchClock::now() + window;
    while (BenchClock::now() < end) {
        std::this_thread::sleep_for(std::min<BenchClock::duration>(250ms, end - BenchClock::now()));
        ours.sample();
        if (theirs)
            theirs->sample();
    }
    if (baseline && theirs)
        *baseline = theirs->activity();
    return ours.activity();
}

std::string perSecond(const Activity &activity)
{
    return fixed(activity.wakeupsPerSecond(), 2) + "/s";
}

std::string percent(const Activity &activity)
{
    return fixed(activity.cpuPercent(), 3) + " %";
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string program = optionValue(argc, argv, "--program", "");
    const std::string baselineProgram = optionValue(argc, argv, "--baseline", "");
    const double minutes = std::max(1.0, std::stod(optionValue(argc, argv, "--minutes", "3")));
    const int windowSeconds = std::max(5, std::stoi(optionValue(argc, argv, "--window", "30")));
    const std::chrono::seconds window(windowSeconds);
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    std::string problem;
    XDriver x;
    // The Axis default is the countdown's period once Allies is chosen.
    if (!x.error().isEmpty() || !writeProgramSettings("[Settings]\nAxisspw=12\n", problem)) {
        printRow("Session",
                 "not measured: " + (problem.empty() ? x.error().toStdString() : problem), "-", "-",
                 "NO");
        return 1;
    }
    x.watchMappedWindows();

    progress("session: " + fixed(minutes, 1) + " minutes of the program");
    ChildProcess vorlent({program});
    const pid_t pid = vorlent.pid();
    const TimePoint started = vorlent.execAt();
    RssSampler rss(pid, started);
    const ProgramStart start = openMainWindow(x);
    if (!start.main) {
        printRow("Session", "not measured: " + start.problem, "-", "-", "NO");
        return 1;
    }
    if (!start.problem.empty())
        printNote("Session: " + start.problem + ".");

    // Without a window manager, the main window has the keyboard only when
    // given it. Its first control, the Allies option, has the focus: the
    // space bar chooses the team, which loads the Axis default of 12 s.
    x.focus(start.main->window);
    x.tapKey(XK_space);
    const std::pair<uint32_t, QString> shortcuts[] = {
        {XK_F6, ProgramWindows::Options},  {XK_F8, ProgramWindows::Chooser},
        {XK_F9, ProgramWindows::HowToUse}, {XK_F11, ProgramWindows::HotkeyInfo},
        {XK_F12, ProgramWindows::About},
    };
    std::string unopened;
    for (const auto &[key, title] : shortcuts) {
        x.focus(start.main->window);
        x.tapKey(key);
        if (!x.waitForMap(title, 5s))
            unopened += (unopened.empty() ? "" : ", ") + title.toStdString();
        // The new window may take the keyboard a moment after it is mapped;
        // the main window gets it back only after that.
        std::this_thread::sleep_for(500ms);
    }
    if (!unopened.empty())
        printNote("Session: these windows did not open from their shortcuts: " + unopened + ".");

    // Stopped: the program and the baseline side by side, both idle.
    x.forgetMapped();
    ChildProcess baseline({baselineProgram});
    const bool baselineShown = x.waitForMap(MinimalWindowTitle, 10s).has_value();
    std::this_thread::sleep_for(2s);
    progress("session: stopped, " + std::to_string(windowSeconds) + " s");
    Activity baselineStopped;
    const Activity stopped = measure(pid, window, baseline.pid(), &baselineStopped);
    const long baselinePeak = statusKiB(baseline.pid(), "VmHWM");
    baseline.stop();

    // Counting: Start (F1) in the main window, beside the baseline counting
    // down in a label.
    x.forgetMapped();
    ChildProcess countingBaseline({baselineProgram, "--count"});
    const pid_t countingPid = countingBaseline.pid();
    const bool countingBaselineShown = x.waitForMap(MinimalWindowTitle, 10s).has_value();
    x.focus(start.main->window);
    x.tapKey(XK_F1);
    if (x.waitForMap(ProgramWindows::NoTeam, 1500ms))
        printNote("Session: the team was not chosen, Start refused to count.");
    std::this_thread::sleep_for(5s);
    progress("session: counting, " + std::to_string(windowSeconds) + " s");
    Activity baselineCounting;
    const Activity counting = measure(pid, window, countingPid, &baselineCounting);
    countingBaseline.stop();

    const auto end = std::chrono::duration_cast<BenchClock::duration>(
        std::chrono::duration<double, std::ratio<60>>(minutes));
    progress("session: counting on to the end of minute " + fixed(minutes, 1));
    std::this_thread::sleep_until(started + end);
    const long peak = statusKiB(pid, "VmHWM");
    const long afterOneMinute = rss.kibAt(60s);
    const long atEnd = statusKiB(pid, "VmRSS");
    const bool survived = vorlent.running();
    vorlent.stop();

    const std::string length = fixed(minutes, 1) + " min session";
    printRow("Peak memory (VmHWM), " + length, mib(peak),
             baselineShown ? mib(baselinePeak) + " (minimal Qt window)" : "not measured",
             "< 40 MiB", yesNo(survived && peak > 0 && peak < 40 * 1024));
    // Allocator noise aside, a session that keeps running holds on to nothing more.
    const long growth = atEnd - afterOneMinute;
    printRow("Resident memory at 1 min / at the end", mib(afterOneMinute) + " / " + mib(atEnd), "-",
             "no growth (< 0.25 MiB)", yesNo(afterOneMinute > 0 && growth < 256));
    const std::string seconds = std::to_string(windowSeconds) + " s";
    printRow("Wake-ups stopped, all threads (" + seconds + ")", perSecond(stopped),
             perSecond(baselineStopped) + " (minimal Qt window)", "~0/s",
             yesNo(stopped.wakeupsPerSecond() <= 0.1));
    printRow("CPU stopped (" + seconds + ", share of one core)", percent(stopped),
             percent(baselineStopped) + " (minimal Qt window)", "< 0.1 %",
             yesNo(stopped.cpuPercent() < 0.1));
    const std::string countingLabel = " (label counting down)";
    const auto countingBaselineFigure = [&](const std::string &figure) {
        return countingBaselineShown ? figure + countingLabel : std::string("not measured");
    };
    printRow(
        "Wake-ups counting, main thread (" + seconds + ")",
        fixed(counting.wakeupsPerSecond(pid), 2) + "/s",
        countingBaselineFigure(fixed(baselineCounting.wakeupsPerSecond(countingPid), 2) + "/s"),
        "~1/s", yesNo(counting.wakeupsPerSecond(pid) <= 1.5));
    printRow("Wake-ups counting, all threads (" + seconds + ")", perSecond(counting),
             countingBaselineFigure(perSecond(baselineCounting)), "~1/s",
             yesNo(counting.wakeupsPerSecond() <= 1.5));
    printRow("CPU counting (" + seconds + ", share of one core)", percent(counting),
             countingBaselineFigure(percent(baselineCounting)), "< 0.1 %",
             yesNo(counting.cpuPercent() < 0.1));
    printNote("Threads that woke up while stopped: " + stopped.describeThreads(pid) + ".");
    printNote("Threads that woke up while counting: " + counting.describeThreads(pid) + ".");
    printNote("Baseline threads that woke up while counting: " +
              baselineCounting.describeThreads(countingPid) + ".");
    if (!survived)
        printNote("Session: the program ended before the session did.");
    return 0;
}
