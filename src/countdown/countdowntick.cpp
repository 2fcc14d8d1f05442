#include "countdowntick.h"

#include "countdown/numerictext.h"

#include <limits>

namespace {

struct WarningRow
{
    int switchIndex;   // 0 for Check1 ... 4 for Check5
    bool grayedPasses; // true: any value other than 0 passes; false: only 1
    int count;         // the count after the decrement that sounds the row
    Cue cue;
};

// The warning schedule. A grayed Check3 still sounds the 3-second warning;
// the other rows need a plainly checked switch.
constexpr WarningRow warningSchedule[] = {
    {0, false, 10, Cue::Warning}, {1, false, 5, Cue::Klaxon}, {2, true, 3, Cue::Ding},
    {3, false, 2, Cue::Ding},     {4, false, 1, Cue::Ding},
};

constexpr Cue spawnCue = Cue::BigExplosion;

bool switchPasses(const WarningRow &row, int value)
{
    return row.grayedPasses ? value != 0 : value == 1;
}

} // namespace

TickOutcome CountdownTick(const TickInput &input)
{
    TickOutcome outcome{input.countdownText, Cue::None, TickStop::None};

    if (!outcome.countdownText.isEmpty()) {
        const IntegerResult current = textToInteger(outcome.countdownText);
        if (!current.ok() || current.value == std::numeric_limits<qint16>::min()) {
            outcome.stop = TickStop::CannotCount;
            return outcome;
        }
        const int count = current.value - 1;
        outcome.countdownText = integerToText(count);

        // The counts differ, so at most one of these sounds.
        for (const WarningRow &row : warningSchedule) {
            if (switchPasses(row, input.switches[size_t(row.switchIndex)]) && count == row.count)
                outcome.cue = row.cue;
        }
        if (count == 0)
            outcome.cue = spawnCue;
    }

    if (outcome.countdownText.isEmpty())
        outcome.stop = TickStop::NoTimeSet;
    else if (outcome.countdownText == u"0")
        outcome.countdownText = input.spawnTimeText; // the next period starts at once
    return outcome;
}

QList<Cue> countdownCues()
{
    QList<Cue> cues{spawnCue};
    for (const WarningRow &row : warningSchedule) {
        if (!cues.contains(row.cue))
            cues.append(row.cue);
    }
    return cues;
}

QString cannotCountMessage(const QString &countdownText)
{
    return QStringLiteral("Cannot count down from \"%1\": the countdown has been stopped.")
        .arg(countdownText);
}
