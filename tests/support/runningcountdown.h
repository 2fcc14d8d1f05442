#pragma once

#include "fakemessageboxes.h"
#include "temporarysettings.h"
#include "windows/programwindows.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

class frmMain;

// The real main window counting down with its real timer and its real sound
// output, for tests that break what it depends on while it runs. Message
// boxes are recorded and the settings are the test's own; nothing else is
// faked.
//
// The cues are pure tones in the program folder, one pitch per cue, so a
// recording of the sink tells which cue sounded. A test that writes them runs
// from a folder of its own (see tests/platform/sound/CMakeLists.txt).
class RunningCountdown
{
public:
    // Long enough for the 5-second warning, short enough for cues every second
    // or two: 1 s the klaxon, 3, 4 and 5 s the dings (those that are switched
    // on), 6 s the explosion, and again from 7 s.
    static constexpr int SpawnSeconds = 6;
    static constexpr double KlaxonHz = 600;
    static constexpr double DingHz = 1000;
    static constexpr double ExplosionHz = 440;
    static constexpr double CueSeconds = 0.3;
    // Of a cue's 30 windows of 10 ms, the monitor may show a few cut or shifted.
    static constexpr qsizetype CueWindows = 26;

    // The program folder's cue file of that name ("Klaxon.wav").
    static QString cueFile(const QString &name);
    // Writes the countdown's cue files as tones; false when it cannot.
    static bool writeCueFiles();
    static void removeCueFiles();

    // Stores the settings as an earlier run would have left them (the warning
    // switches, say), loads the main window, chooses a team and sets the
    // spawn time.
    explicit RunningCountdown(const QMap<QString, QString> &stored = {});
    ~RunningCountdown();
    RunningCountdown(const RunningCountdown &) = delete;
    RunningCountdown &operator=(const RunningCountdown &) = delete;

    // Clicks Start; the seconds below count from here. From then on, half-way
    // between two ticks, the countdown label is read whatever the test is
    // doing, as long as the event loop runs: it must show the count that the
    // whole seconds since Start give.
    void start();
    void stop();

    // Lets the event loop run until that many seconds after Start.
    void waitUntil(double seconds);

    // Readings of the label that differed from the count, one line each.
    QStringList outOfPhase;
    // The readings made; one that comes too soon after a tick to tell (the
    // event loop was held up) is left out.
    int labelsChecked = 0;
    // The longest the event loop went without serving a 100 ms timer, in ms.
    qint64 longestStall() const { return longestGap; }
    QStringList messages() const { return boxes.texts(); }

private:
    TemporarySettings settings;
    FakeMessageBoxes boxes;
    ProgramWindows windows;
    frmMain *main = nullptr;
    void readLabel();

    QElapsedTimer sinceStart;
    QTimer labelReader;
    QTimer heartbeat;
    qint64 lastBeat = 0;
    qint64 longestGap = 0;
};
