// CountdownTick over arbitrary countdown texts, spawn time texts and switch
// values.
//
// Input, one item per line (LF):
//   1. the five switch values Check1 to Check5, decimal, separated by blanks
//      (any int: larger numbers wrap around 32 bits, missing ones are 0);
//   2. the countdown text;
//   3. the spawn time text.
// Further lines are ignored (older seeds name a program folder there).

#include "countdown/countdowntick.h"
#include "countdown/numerictext.h"
#include "fuzzcheck.h"

#include <QSet>
#include <algorithm>
#include <charconv>
#include <cstdint>

namespace {

int wrappedInt(QByteArrayView token)
{
    long long value = 0;
    std::from_chars(token.data(), token.data() + token.size(), value);
    return int(uint32_t(value));
}

TickInput tickInput(const QByteArray &bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    TickInput input;
    const QList<QByteArray> tokens = lines.value(0).split(' ');
    for (size_t i = 0; i < input.switches.size(); ++i)
        input.switches[i] = wrappedInt(tokens.value(qsizetype(i)));
    input.countdownText = QString::fromUtf8(lines.value(1));
    input.spawnTimeText = QString::fromUtf8(lines.value(2));
    return input;
}

QString fileName(Cue cue)
{
    return cueFileName(cue).mid(1).toString();
}

QString describe(const TickInput &input, const TickOutcome &outcome)
{
    return QStringLiteral("countdown %1, spawn time %2, switches %3 %4 %5 %6 %7 -> "
                          "text %8, cue %9, stop %10")
        .arg(quoted(input.countdownText), quoted(input.spawnTimeText))
        .arg(input.switches[0])
        .arg(input.switches[1])
        .arg(input.switches[2])
        .arg(input.switches[3])
        .arg(input.switches[4])
        .arg(quoted(outcome.countdownText), quoted(fileName(outcome.cue)))
        .arg(int(outcome.stop));
}

using Switches = std::array<int, 5>;

constexpr int warningCounts[] = {10, 5, 3, 2, 1};

// The tick with one switch set to a value, the others as they are.
TickOutcome withSwitch(TickInput input, std::size_t index, int value)
{
    input.switches[index] = value;
    return CountdownTick(input);
}

// The switches whose value changes the cue of this tick: the one that
// governs the warning of the new count, if it has one.
QList<std::size_t> governingSwitches(const TickInput &input)
{
    QList<std::size_t> found;
    for (std::size_t i = 0; i < input.switches.size(); ++i) {
        if (withSwitch(input, i, 0).cue != withSwitch(input, i, 1).cue)
            found.append(i);
    }
    return found;
}

// The cue of the spawn, at the tick that reaches 0.
Cue spawnCue()
{
    return CountdownTick({QStringLiteral("1"), QString(), Switches{}}).cue;
}

void checkTick(const TickInput &input, const TickOutcome &outcome)
{
    const auto shown = [&] { return describe(input, outcome); };
    // At most one sound, and only one that the countdown's sounds name, so
    // that Start can ready every cue ahead of its first use.
    FUZZ_CHECK(outcome.cue == Cue::None || countdownCues().contains(outcome.cue), shown());

    if (input.countdownText.isEmpty()) {
        FUZZ_CHECK(outcome.stop == TickStop::NoTimeSet, shown());
        FUZZ_CHECK(outcome.countdownText.isEmpty() && outcome.cue == Cue::None, shown());
        return;
    }
    const IntegerResult current = textToInteger(input.countdownText);
    if (!current.ok() || current.value == -32768) {
        // Nothing is counted, nothing changes.
        FUZZ_CHECK(outcome.stop == TickStop::CannotCount, shown());
        FUZZ_CHECK(outcome.countdownText == input.countdownText, shown());
        FUZZ_CHECK(outcome.cue == Cue::None, shown());
        return;
    }

    // Only a tick that found no text stops, even when it reloads an empty
    // spawn time.
    FUZZ_CHECK(outcome.stop == TickStop::None, shown());
    const int count = current.value - 1;
    const QList<std::size_t> governing = governingSwitches(input);
    if (count == 0) {
        // The spawn: the next period at once, with the spawn cue whatever
        // the switches say.
        FUZZ_CHECK(outcome.countdownText == input.spawnTimeText, shown());
        FUZZ_CHECK(outcome.cue == spawnCue() && outcome.cue != Cue::None, shown());
        FUZZ_CHECK(governing.isEmpty(), shown());
        return;
    }
    FUZZ_CHECK(outcome.countdownText == integerToText(count), shown());
    FUZZ_CHECK(outcome.cue != spawnCue(), shown());

    // A warning sounds only at 10, 5, 3, 2 and 1 seconds, each governed by
    // one switch, and only when that switch lets it through: 1 always, 0
    // never, and a grayed switch (any other value) only at 3 seconds.
    const bool warningCount = std::find(std::begin(warningCounts), std::end(warningCounts),
                                        count) != std::end(warningCounts);
    FUZZ_CHECK(governing.size() == (warningCount ? 1 : 0), shown());
    if (governing.isEmpty()) {
        FUZZ_CHECK(outcome.cue == Cue::None, shown());
        return;
    }
    const std::size_t index = governing.first();
    const int value = input.switches[index];
    const bool passes = value == 1 || (value != 0 && count == 3);
    FUZZ_CHECK(outcome.cue == withSwitch(input, index, passes ? 1 : 0).cue, shown());
    FUZZ_CHECK(withSwitch(input, index, 0).cue == Cue::None, shown());
}

// Each warning count has a switch of its own, and a period with every switch
// on sounds exactly the countdown's cues, so Start readies all it needs and
// no more.
void checkSchedule()
{
    QList<std::size_t> owners;
    for (int count : warningCounts) {
        const TickInput input{integerToText(count + 1), QStringLiteral("12"), Switches{}};
        const QList<std::size_t> governing = governingSwitches(input);
        FUZZ_CHECK(governing.size() == 1, QStringLiteral("the warning at %1").arg(count));
        FUZZ_CHECK(!owners.contains(governing.first()),
                   QStringLiteral("the warning at %1").arg(count));
        owners.append(governing.first());
    }

    TickInput input{QStringLiteral("12"), QStringLiteral("12"), Switches{1, 1, 1, 1, 1}};
    QSet<Cue> played;
    for (int tick = 0; tick < 12; ++tick) {
        const TickOutcome outcome = CountdownTick(input);
        if (outcome.cue != Cue::None)
            played.insert(outcome.cue);
        input.countdownText = outcome.countdownText;
    }
    const QList<Cue> cues = countdownCues();
    FUZZ_CHECK(played == QSet<Cue>(cues.begin(), cues.end()),
               QStringLiteral("a period of 12 s played %1 cues of %2")
                   .arg(played.size())
                   .arg(cues.size()));
}

// A whole spawn time N of at least 1: started with its text, the countdown
// shows N-1 down to 1 and then the spawn time again, with the spawn cue, in
// tick N. Kept short, so that every input runs fast.
void checkPeriod(const TickInput &start)
{
    const IntegerResult period = textToInteger(start.spawnTimeText);
    if (!period.ok() || period.value < 1 || period.value > 64)
        return;
    TickInput input = start;
    input.countdownText = start.spawnTimeText;
    for (int tick = 1; tick <= period.value; ++tick) {
        const TickOutcome outcome = CountdownTick(input);
        const auto shown = [&] {
            return QStringLiteral("tick %1: ").arg(tick) + describe(input, outcome);
        };
        const bool spawns = tick == period.value;
        FUZZ_CHECK(outcome.countdownText ==
                       (spawns ? start.spawnTimeText : integerToText(period.value - tick)),
                   shown());
        FUZZ_CHECK((outcome.cue == spawnCue()) == spawns, shown());
        input.countdownText = outcome.countdownText;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    checkSchedule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const TickInput input = tickInput(inputBytes(data, size));
    checkTick(input, CountdownTick(input));
    checkPeriod(input);
    return 0;
}
