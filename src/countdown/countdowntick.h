#pragma once

#include <QString>
#include <QStringList>
#include <array>

// What one second of the countdown reads: the countdown label's text, the
// spawn time as entered, the values of the five warning switches Check1 to
// Check5 (0 unchecked, 1 checked, 2 grayed) and the program folder that
// holds the sound files.
struct TickInput
{
    QString countdownText;
    QString spawnTimeText;
    std::array<int, 5> switches{};
    QString programFolder;
};

enum class TickStop
{
    None,
    NoTimeSet,   // the countdown text is empty
    CannotCount, // the countdown text is no 16-bit count, or the count is at -32768
};

// The new countdown text, the sound to hand to PlayWav (empty: none) and
// whether the caller must stop the countdown.
struct TickOutcome
{
    QString countdownText;
    QString soundPath;
    TickStop stop = TickStop::None;
};

// One second of the countdown: takes one off the count, sounds the warning of
// the new count when its switch is on, and at zero sounds the spawn cue and
// starts the next period from the spawn time text, in the same tick.
TickOutcome CountdownTick(const TickInput &input);

// Every sound file that a countdown may play, once each.
QStringList countdownSounds(const QString &programFolder);

// The text the caller shows when a tick yields TickStop::CannotCount.
QString cannotCountMessage(const QString &countdownText);
