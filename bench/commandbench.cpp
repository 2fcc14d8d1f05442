// How fast the running program acts on its commands and on the desktop's
// shortcuts:
// - from the start of `vorlent --start` (its own process start included) to
//   the control's HotkeyPressed in the running program; baseline: the same
//   call made by dbus-send, a small C program;
// - from the GlobalShortcuts back end's Activated signal, through the real
//   xdg-desktop-portal frontend, to HotkeyPressed.
// This process plays the running program: it takes the commands on a session
// bus of its own, and the desktop's shortcuts from the portal on that bus.
//
//   bench_commands --program build/bin/vorlent [--runs 50] [--presses 200]

#include "benchclock.h"
#include "options.h"
#include "platform/hotkeys/hotkeycommands.h"
#include "platform/hotkeys/hotkeystatus.h"
#include "privatebus.h"
#include "programinfo.h"
#include "report.h"
#include "testportal.h"
#include "windows/vbhotkey.h"

#include <QCoreApplication>
#include <QDBusPendingReply>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <string>

namespace {

// Runs the event loop until the condition holds, at most ms.
template <class Condition> bool runUntil(Condition condition, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.hasExpired(ms))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// Starts the command runs times and returns the milliseconds from each start
// to the handler; a run whose handler did not come counts in `missed`.
std::vector<double> commandLatencies(const QString &program, const QStringList &arguments,
                                     const QProcessEnvironment &environment,
                                     const std::vector<TimePoint> &handled, int runs, int &missed)
{
    std::vector<double> latencies;
    for (int run = 0; run < runs; ++run) {
        QProcess command;
        command.setProcessEnvironment(environment);
        const std::size_t before = handled.size();
        const TimePoint start = BenchClock::now();
        command.start(program, arguments);
        const bool acted = runUntil([&] { return handled.size() > before; });
        command.waitForFinished(5000);
        if (acted && command.exitCode() == 0)
            latencies.push_back(toMs(handled[before] - start));
        else
            ++missed;
    }
    return latencies;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString program = QString::fromStdString(optionValue(argc, argv, "--program", ""));
    const int runs = std::max(1, std::stoi(optionValue(argc, argv, "--runs", "50")));
    const int presses = std::max(1, std::stoi(optionValue(argc, argv, "--presses", "200")));
    QCoreApplication app(argc, argv);

    PrivateBus bus;
    if (!bus.error().isEmpty()) {
        printRow("Commands and desktop shortcuts", "not measured: " + bus.error().toStdString(),
                 "-", "-", "NO");
        return 1;
    }
    // This process's own session bus is the private one, and its hotkeys come
    // from the portal there.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toLocal8Bit());
    qputenv("VORLENT_HOTKEYS", "portal");
    TestPortal portal(bus);
    const bool portalUp = portal.startBackend() && portal.startFrontend();

    // The start control, as the main window hosts it.
    VBHotKey start(HotkeyAction::Start);
    std::vector<TimePoint> handled;
    QObject::connect(&start, &VBHotKey::HotkeyPressed, &start,
                     [&] { handled.push_back(BenchClock::now()); });
    HotkeyCommandService commands;
    if (const QString problem = commands.start(); !problem.isEmpty()) {
        printRow("Command latency", "not measured: " + problem.toStdString(), "-", "-", "NO");
        return 1;
    }

    // The command and its baseline in turns, so that other load on the
    // machine weighs on both alike.
    progress("commands: " + std::to_string(runs) + " runs of vorlent --start and of dbus-send");
    const QStringList viaDbusSend{"--session",
                                  "--dest=" VORLENT_APP_ID,
                                  "--type=method_call",
                                  "--print-reply",
                                  QString::fromLatin1(HotkeyCommandsPath),
                                  QLatin1StringView(HotkeyCommandsInterface) +
                                      QStringLiteral(".Start")};
    const QProcessEnvironment environment = bus.environment();
    std::vector<double> ours, baseline;
    int missed = 0, baselineMissed = 0;
    for (int run = 0; run < runs; ++run) {
        for (double ms : commandLatencies(program, {"--start"}, environment, handled, 1, missed))
            ours.push_back(ms);
        for (double ms : commandLatencies(QStringLiteral("dbus-send"), viaDbusSend, environment,
                                          handled, 1, baselineMissed))
            baseline.push_back(ms);
    }
    const Summary command = summarize(ours);
    printRow("Command: start of vorlent --start to HotkeyPressed, " + std::to_string(runs) +
                 " runs (median / p99 / max)",
             triple(command), triple(summarize(baseline)) + " (dbus-send)", "median < 30 ms",
             yesNo(missed == 0 && command.count > 0 && command.median < 30));
    if (missed + baselineMissed > 0)
        printNote(std::to_string(missed) + " commands and " + std::to_string(baselineMissed) +
                  " dbus-send calls did not reach the handler.");

    if (!portalUp) {
        printRow("Desktop shortcut latency", "not measured: " + portal.error().toStdString(), "-",
                 "-", "NO");
        return 1;
    }
    if (!runUntil([] { return HotkeyStatus::instance().desktopServes(); })) {
        printRow("Desktop shortcut latency", "not measured: the portal bound nothing", "-", "-",
                 "NO");
        return 1;
    }
    progress("desktop shortcuts: " + std::to_string(presses) + " presses through the portal");
    std::vector<double> latencies;
    int unanswered = 0;
    for (int press = 0; press < presses; ++press) {
        const std::size_t before = handled.size();
        const QDBusPendingCall call = portal.pressLater(QStringLiteral("start"));
        if (!runUntil([&] { return handled.size() > before && call.isFinished(); })) {
            ++unanswered;
            continue;
        }
        const QDBusPendingReply<qulonglong> emitted = call;
        latencies.push_back(
            toMs(handled[before] - TimePoint(std::chrono::nanoseconds(emitted.value()))));
    }
    const Summary shortcut = summarize(latencies);
    printRow("Desktop shortcut: back end's Activated through the portal frontend to "
             "HotkeyPressed, " +
                 std::to_string(presses) + " presses (median / p99 / max)",
             triple(shortcut), "-", "median < 5 ms",
             yesNo(unanswered == 0 && shortcut.count > 0 && shortcut.median < 5));
    if (unanswered > 0)
        printNote(std::to_string(unanswered) + " of " + std::to_string(presses) +
                  " desktop presses raised no HotkeyPressed.");
    return 0;
}
