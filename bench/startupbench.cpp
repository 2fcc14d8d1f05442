// Start-up time as the user sees it: from the exec of the program to its
// splash window mapped on the X server, and on to the main window mapped
// after "Start" and the chooser's "Ok" are pressed the moment each window
// appears. The baseline is a minimal Qt Widgets program that maps one empty
// window, started and watched the same way, alternating with the program.
//
//   bench_startup --program PATH --baseline PATH [--runs N]

#include "benchclock.h"
#include "childprocess.h"
#include "options.h"
#include "programflow.h"
#include "report.h"
#include "xdriver.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using namespace std::chrono_literals;

struct ProgramRun
{
    double splashMs = -1;
    double mainMs = -1;
    std::string problem;
};

ProgramRun runProgram(XDriver &x, const std::string &program)
{
    x.forgetMapped();
    ChildProcess child({program});
    const ProgramStart start = openMainWindow(x);
    ProgramRun run;
    run.problem = start.problem;
    if (start.splash)
        run.splashMs = toMs(start.splash->at - child.execAt());
    if (start.main)
        run.mainMs = toMs(start.main->at - child.execAt());
    return run;
}

// "12.3 / 14.0 / 20.1 ms": the fastest, the median and the slowest run.
std::string spread(const std::vector<double> &values)
{
    if (values.empty())
        return "no run";
    const Summary summary = summarize(values);
    return fixed(*std::min_element(values.begin(), values.end()), 1) + " / " +
           fixed(summary.median, 1) + " / " + fixed(summary.max, 1) + " ms";
}

double runBaseline(XDriver &x, const std::string &baseline)
{
    x.forgetMapped();
    ChildProcess child({baseline});
    const auto window = x.waitForMap(MinimalWindowTitle, 10s);
    return window ? toMs(window->at - child.execAt()) : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string program = optionValue(argc, argv, "--program", "");
    const std::string baseline = optionValue(argc, argv, "--baseline", "");
    const int runs = std::max(1, std::stoi(optionValue(argc, argv, "--runs", "10")));
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    XDriver x;
    if (!x.error().isEmpty()) {
        printRow("Start-up", "not measured: " + x.error().toStdString(), "-", "-", "NO");
        return 1;
    }
    x.watchMappedWindows();

    progress("start-up: " + std::to_string(runs) + " runs of the program and of the baseline");
    std::vector<double> splash, main, minimal;
    std::string problem;
    // One unmeasured run of each first, so that every measured run finds the
    // files in the page cache.
    for (int run = -1; run < runs; ++run) {
        const ProgramRun ours = runProgram(x, program);
        const double theirs = runBaseline(x, baseline);
        if (!ours.problem.empty() && problem.empty())
            problem = ours.problem;
        if (run < 0)
            continue;
        if (ours.splashMs >= 0)
            splash.push_back(ours.splashMs);
        if (ours.mainMs >= 0)
            main.push_back(ours.mainMs);
        if (theirs >= 0)
            minimal.push_back(theirs);
    }

    const Summary ours = summarize(splash);
    const Summary theirs = summarize(minimal);
    const Summary toMain = summarize(main);
    const std::string count = "median of " + std::to_string(runs);
    printRow("Start-up: exec to splash window mapped (" + count + ")",
             fixed(ours.median, 1) + " ms", fixed(theirs.median, 1) + " ms (minimal Qt window)",
             "<= 1.5 x baseline = " + fixed(1.5 * theirs.median, 1) + " ms",
             yesNo(ours.count == std::size_t(runs) && theirs.count > 0 &&
                   ours.median <= 1.5 * theirs.median));
    printRow("Start-up: exec to main window mapped via Start and Ok (" + count + ")",
             fixed(toMain.median, 1) + " ms", "-", "-", "-");
    printNote("Start-up runs, fastest / median / slowest: splash " + spread(splash) +
              "; main window " + spread(main) + "; minimal Qt window " + spread(minimal) + ".");
    if (!problem.empty())
        printNote("Start-up: " + problem + ".");
    return ours.count == 0 || theirs.count == 0 ? 1 : 0;
}
