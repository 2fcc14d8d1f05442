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

// The warning of a count after the decrement: which switch, which file.
struct Warning
{
    int count;
    size_t switchIndex;
    const char16_t *file;
};
constexpr Warning warnings[] = {
    {10, 0, u"Warning.wav"}, {5, 1, u"Klaxon.wav"}, {3, 2, u"Ding.wav"},
    {2, 3, u"Ding.wav"},     {1, 4, u"Ding.wav"},
};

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
    if (count == 0) {
        FUZZ_CHECK(outcome.countdownText == input.spawnTimeText, shown());
        FUZZ_CHECK(fileName(outcome.cue) == u"BigExplosion.wav", shown());
        return;
    }
    FUZZ_CHECK(outcome.countdownText == integerToText(count), shown());
    QString expectedFile;
    for (const Warning &warning : warnings) {
        if (warning.count != count)
            continue;
        // A grayed switch (any value but 0 and 1) sounds only the 3-second warning.
        const int value = input.switches[warning.switchIndex];
        if (value == 1 || (warning.count == 3 && value != 0))
            expectedFile = QString::fromUtf16(warning.file);
    }
    FUZZ_CHECK(fileName(outcome.cue) == expectedFile, shown());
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
        FUZZ_CHECK((fileName(outcome.cue) == u"BigExplosion.wav") == spawns, shown());
        input.countdownText = outcome.countdownText;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const TickInput input = tickInput(inputBytes(data, size));
    checkTick(input, CountdownTick(input));
    checkPeriod(input);
    return 0;
}
