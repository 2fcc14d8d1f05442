#pragma once

#include "countdown/cue.h"

#include <QList>
#include <QString>
#include <array>

// What one second of the countdown reads: the count as shown, the spawn time
// as entered and the values of the five warning switches Check1 to Check5 (0
// unchecked, 1 checked, 2 grayed).
struct TickInput
{
    QString countdownText;
    QString spawnTimeText;
    std::array<int, 5> switches{};
};

enum class TickStop
{
    None,
    NoTimeSet,   // the countdown text is empty
    CannotCount, // the countdown text is no 16-bit count, or the count is at -32768
};

// The new countdown text, the cue to play (Cue::None: none) and whether the
// caller must stop the countdown.
struct TickOutcome
{
    QString countdownText;
    Cue cue = Cue::None;
    TickStop stop = TickStop::None;
};

// One second of the countdown: takes one off the count, sounds the warning of
// the new count when its switch is on, and at zero sounds the spawn cue and
// starts the next period from the spawn time text, in the same tick.
TickOutcome CountdownTick(const TickInput &input);

// Every cue that a countdown may play, once each.
QList<Cue> countdownCues();

// The text the caller shows when a tick yields TickStop::CannotCount.
QString cannotCountMessage(const QString &countdownText);
