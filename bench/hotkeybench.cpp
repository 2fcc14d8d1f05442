// How fast a system-wide hotkey acts: from a key press that another client
// sends through XTEST to the control's HotkeyPressed, and to the first sample
// of the cue that the handler plays at the sound server.
//
// Needs an X server with XInput 2 (the control watches raw key events) and a
// PulseAudio server whose null sink is named by VORLENT_TEST_SINK.

#include "app/application.h"
#include "benchclock.h"
#include "options.h"
#include "platform/programfolder.h"
#include "platform/sound/mdlplayanduse.h"
#include "report.h"
#include "sinkrecorder.h"
#include "windows/vbhotkey.h"
#include "xdriver.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <X11/keysym.h>
#include <algorithm>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Long enough for the cue (Ding.wav, half a second) to end before the next press.
constexpr auto PressInterval = 700ms;

} // namespace

int main(int argc, char *argv[])
{
    const int presses = std::max(1, std::stoi(optionValue(argc, argv, "--presses", "50")));
    qputenv("QT_QPA_PLATFORM", "xcb");
    setUpWindowSystem(); // as the program starts
    QApplication app(argc, argv);
    setUpApplication(app);

    SinkRecorder recorder(qEnvironmentVariable("VORLENT_TEST_SINK"));
    const std::string recorderError = recorder.start().toStdString();
    if (!recorderError.empty())
        printNote("Hotkey cue latency not measured: " + recorderError + ".");

    // Insert, the start hotkey; its handler plays a cue, as the team switch does.
    VBHotKey hotkey(45, false);
    const QString cue = programFile(programFolder(), u"\\Ding.wav");
    std::vector<TimePoint> handled;
    QObject::connect(&hotkey, &VBHotKey::HotkeyPressed, &hotkey, [&] {
        handled.push_back(BenchClock::now());
        PlayWav(cue);
    });

    progress("hotkeys: " + std::to_string(presses) + " presses of Insert");
    // Another client presses the key, from its own thread, while this event
    // loop sleeps.
    std::vector<TimePoint> sent(static_cast<std::size_t>(presses));
    QEventLoop loop;
    std::string driverError;
    std::thread presser([&] {
        XDriver keyboard;
        driverError = keyboard.error().toStdString();
        for (int i = 0; i < presses && driverError.empty(); ++i) {
            std::this_thread::sleep_for(PressInterval);
            sent[std::size_t(i)] = BenchClock::now();
            keyboard.pressKey(XK_Insert);
            std::this_thread::sleep_for(30ms);
            keyboard.releaseKey(XK_Insert);
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    presser.join();
    // The last cue reaches the sink.
    QTimer::singleShot(PressInterval, &loop, &QEventLoop::quit);
    loop.exec();

    if (!driverError.empty()) {
        printRow("Hotkey latency", "not measured: " + driverError, "-", "-", "NO");
        return 1;
    }
    std::vector<double> toSignal, toSound;
    int unanswered = 0, silent = 0;
    for (const TimePoint press : sent) {
        const auto answer =
            std::find_if(handled.begin(), handled.end(), [&](TimePoint at) { return at >= press; });
        if (answer == handled.end() || *answer >= press + PressInterval)
            ++unanswered;
        else
            toSignal.push_back(toMs(*answer - press));
        if (recorderError.empty()) {
            if (const auto heard = recorder.firstSoundBetween(press, press + PressInterval))
                toSound.push_back(toMs(*heard - press));
            else
                ++silent;
        }
    }
    const Summary signal = summarize(toSignal);
    const std::string count = std::to_string(presses) + " presses";
    printRow("Hotkey: XTEST press to HotkeyPressed, " + count + " (median / p99 / max)",
             triple(signal), "-", "median < 2 ms",
             yesNo(unanswered == 0 && signal.count > 0 && signal.median < 2));
    if (recorderError.empty()) {
        const Summary sound = summarize(toSound);
        printRow("Hotkey: XTEST press to its cue at the sink, " + count + " (median / p99 / max)",
                 triple(sound), "-", "median < 10 ms",
                 yesNo(silent == 0 && sound.count > 0 && sound.median < 10));
    }
    if (unanswered > 0)
        printNote(std::to_string(unanswered) + " of " + std::to_string(presses) +
                  " hotkey presses raised no HotkeyPressed.");
    if (silent > 0)
        printNote(std::to_string(silent) + " of " + std::to_string(presses) +
                  " hotkey cues never reached the sink.");
    return 0;
}
