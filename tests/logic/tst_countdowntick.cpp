/*
 * Checks the countdown's tick rule from the outside: the tests pass a text, a spawn time and five
 * switch values to CountdownTick and compare the text, cue and stop it returns. The single-tick
 * table pins down how one text is read, lowered and written. The timelines feed each returned text
 * into the next tick through runTicks, so they also show reloads, repeated periods and where a run
 * ends. The remaining tests cover a switch changed in mid-run, the message for a text that cannot
 * be counted, and the list of cues.
 */
#include "countdown/countdowntick.h"
#include "messagetexts.h"

#include <QSet>
#include <QTest>
#include <functional>

using Switches = std::array<int, 5>;

// QCOMPARE calls this to print a TickStop when a comparison fails. Qt Test releases the text with
// delete[], so it has to be a fresh qstrdup copy and not a literal. A new enumerator needs its
// case here, or it prints as "?".
char *toString(TickStop stop)
{
    switch (stop) {
    case TickStop::None:
        return qstrdup("None");
    case TickStop::NoTimeSet:
        return qstrdup("NoTimeSet");
    case TickStop::CannotCount:
        return qstrdup("CannotCount");
    }
    return qstrdup("?");
}

namespace {

// The values are check box states, as the rows below use them: 0 is off, 1 is checked and 2 is
// grayed.
constexpr Switches allOn{1, 1, 1, 1, 1};
constexpr Switches allOff{0, 0, 0, 0, 0};

// Switch `index` (0 for Check1) set to `value`, every other one off.
Switches only(int index, int value)
{
    Switches switches = allOff;
    switches[size_t(index)] = value;
    return switches;
}

// Switch `index` off, every other one on.
Switches allBut(int index)
{
    Switches switches = allOn;
    switches[size_t(index)] = 0;
    return switches;
}

// Runs the countdown as the main window does: the label starts with
// `start`, each tick writes its text back, and a stop ends the run. Records
// one entry per tick: the text shown after it, then " + " and the sound's file
// name if one played, or " (no time set)" if the tick stopped the countdown.
// `beforeTick` may change the inputs, as the user would between two ticks.
QStringList runTicks(const QString &start, const QString &spawnTime, const Switches &switches,
                     int ticks, const std::function<void(int, TickInput &)> &beforeTick = {})
{
    TickInput input{start, spawnTime, switches};
    QStringList shown;
    // Ticks are numbered from 1, and the hook gets that number before its tick runs, so a change
    // it makes at 8 already counts for the 8th entry.
    for (int tick = 1; tick <= ticks; ++tick) {
        if (beforeTick)
            beforeTick(tick, input);
        const TickOutcome outcome = CountdownTick(input);
        QString entry = outcome.countdownText;
        // mid(1) drops the first character of what cueFileName returns, so the rows hold the bare
        // file name.
        if (outcome.cue != Cue::None)
            entry += QStringLiteral(" + ") + cueFileName(outcome.cue).mid(1).toString();
        // Only NoTimeSet ends the run here. After CannotCount the text goes back in and the loop
        // carries on to its last tick, with nothing in the entry to show the stop.
        if (outcome.stop == TickStop::NoTimeSet) {
            shown << entry + QStringLiteral(" (no time set)");
            break;
        }
        shown << entry;
        // Feeding the text back, not a number, matters: a reload such as " 7" has to be read again
        // on the next tick.
        input.countdownText = outcome.countdownText;
    }
    return shown;
}

// Joins copies of one period, so a row states its cycle once and still demands that the reload
// starts the same cycle again.
QStringList repeated(const QStringList &period, int times)
{
    QStringList all;
    for (int i = 0; i < times; ++i)
        all << period;
    return all;
}

} // namespace

class TestCountdownTick : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneTick_data();
    void oneTick();
    void timeline_data();
    void timeline();
    void switchChangesTakeEffectOnTheNextTick();
    void cannotCountMessage();
    void countdownCuesHoldEveryCue();
};

void TestCountdownTick::oneTick_data()
{
    QTest::addColumn<QString>("countdown");
    QTest::addColumn<QString>("spawnTime");
    QTest::addColumn<Switches>("switches");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("sound");
    QTest::addColumn<TickStop>("stop");

    const auto none = TickStop::None;

    QTest::newRow("leading zero") << "05"
                                  << "10" << allOn << "4"
                                  << "" << none;
    QTest::newRow("leading blank") << " 7"
                                   << "10" << allOn << "6"
                                   << "" << none;
    // Halves go to the even neighbour. Here 2.5 becomes 2 and ticks to 1; in the next row 3.5
    // becomes 4 and ticks to 3. Plain rounding up would turn 2.5 into 3 and show 2.
    QTest::newRow("2.5 counts as 2") << "2.5"
                                     << "10" << allOn << "1"
                                     << "Ding.wav" << none;
    QTest::newRow("3.5 counts as 4") << "3.5"
                                     << "10" << allOn << "3"
                                     << "Ding.wav" << none;
    QTest::newRow("exponent") << "1.2e1"
                              << "20" << allOn << "11"
                              << "" << none;
    // A count of 1 would reach 0, so the spawn time takes its place, copied character by
    // character: "1." stays "1." and is not tidied to "1".
    QTest::newRow("spawn reloads as typed") << "1."
                                            << "1." << allOn << "1."
                                            << "BigExplosion.wav" << none;
    QTest::newRow("spawn needs no switch") << "1"
                                           << " 07" << allOff << " 07"
                                           << "BigExplosion.wav" << none;
    QTest::newRow("spawn after rounding") << "0.6"
                                          << "10" << allOn << "10"
                                          << "BigExplosion.wav" << none;
    // The reload belongs to the step from 1 to 0. A count already at 0 goes on to -1.
    QTest::newRow("zero is not reloaded") << "0"
                                          << "10" << allOn << "-1"
                                          << "" << none;
    QTest::newRow("negative") << "-5"
                              << "10" << allOn << "-6"
                              << "" << none;
    // -32768 can still be shown but not lowered: this tick reaches it, and the row "below the
    // smallest" starts from it and gets CannotCount.
    QTest::newRow("down to the smallest") << "-32767"
                                          << "10" << allOn << "-32768"
                                          << "" << none;

    // The warning seconds take three rows each. only() shows that the second's own switch is
    // enough, allBut() that no other switch can stand in for it, and the grayed row what the value
    // 2 does.
    QTest::newRow("10 checked") << "11"
                                << "20" << only(0, 1) << "10"
                                << "Warning.wav" << none;
    QTest::newRow("10 unchecked") << "11"
                                  << "20" << allBut(0) << "10"
                                  << "" << none;
    QTest::newRow("10 grayed") << "11"
                               << "20" << only(0, 2) << "10"
                               << "" << none;
    QTest::newRow("5 checked") << "6"
                               << "20" << only(1, 1) << "5"
                               << "Klaxon.wav" << none;
    QTest::newRow("5 unchecked") << "6"
                                 << "20" << allBut(1) << "5"
                                 << "" << none;
    QTest::newRow("5 grayed") << "6"
                              << "20" << only(1, 2) << "5"
                              << "" << none;
    QTest::newRow("3 checked") << "4"
                               << "20" << only(2, 1) << "3"
                               << "Ding.wav" << none;
    QTest::newRow("3 unchecked") << "4"
                                 << "20" << allBut(2) << "3"
                                 << "" << none;
    // Grayed counts as on for the 3-second warning alone; at 10, 5, 2 and 1 a switch value of 2
    // keeps silent.
    QTest::newRow("3 grayed") << "4"
                              << "20" << only(2, 2) << "3"
                              << "Ding.wav" << none;
    QTest::newRow("2 checked") << "3"
                               << "20" << only(3, 1) << "2"
                               << "Ding.wav" << none;
    QTest::newRow("2 unchecked") << "3"
                                 << "20" << allBut(3) << "2"
                                 << "" << none;
    QTest::newRow("2 grayed") << "3"
                              << "20" << only(3, 2) << "2"
                              << "" << none;
    QTest::newRow("1 checked") << "2"
                               << "20" << only(4, 1) << "1"
                               << "Ding.wav" << none;
    QTest::newRow("1 unchecked") << "2"
                                 << "20" << allBut(4) << "1"
                                 << "" << none;
    QTest::newRow("1 grayed") << "2"
                              << "20" << only(4, 2) << "1"
                              << "" << none;
    QTest::newRow("no warning second") << "5"
                                       << "20" << allOn << "4"
                                       << "" << none;

    // An empty text means that no time is set, while the single blank in the last row is a text
    // that cannot be counted.
    QTest::newRow("no time set") << ""
                                 << "10" << allOn << ""
                                 << "" << TickStop::NoTimeSet;
    QTest::newRow("below the smallest") << "-32768"
                                        << "10" << allOn << "-32768"
                                        << "" << TickStop::CannotCount;
    QTest::newRow("not a number") << "abc"
                                  << "10" << allOn << "abc"
                                  << "" << TickStop::CannotCount;
    QTest::newRow("above the largest") << "99999"
                                       << "10" << allOn << "99999"
                                       << "" << TickStop::CannotCount;
    QTest::newRow("blank only") << " "
                                << "10" << allOn << " "
                                << "" << TickStop::CannotCount;
}

void TestCountdownTick::oneTick()
{
    QFETCH(QString, countdown);
    QFETCH(QString, spawnTime);
    QFETCH(Switches, switches);
    QFETCH(QString, shown);
    QFETCH(QString, sound);
    QFETCH(TickStop, stop);

    const TickOutcome outcome = CountdownTick({countdown, spawnTime, switches});
    QCOMPARE(outcome.countdownText, shown);
    QCOMPARE(cueFileName(outcome.cue).mid(1).toString(), sound);
    QCOMPARE(outcome.stop, stop);
}

void TestCountdownTick::timeline_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("spawnTime");
    QTest::addColumn<Switches>("switches");
    QTest::addColumn<QStringList>("shown");

    // The 10 of this cycle comes from the reload, not from counting down, so it carries the spawn
    // sound and no Warning.wav. The next row starts at 11 and does pass through 10 by counting.
    QTest::newRow("10, all on") << "10"
                                << "10" << allOn
                                << repeated({"9", "8", "7", "6", "5 + Klaxon.wav", "4",
                                             "3 + Ding.wav", "2 + Ding.wav", "1 + Ding.wav",
                                             "10 + BigExplosion.wav"},
                                            3);
    QTest::newRow("11, all on") << "11"
                                << "11" << allOn
                                << repeated({"10 + Warning.wav", "9", "8", "7", "6",
                                             "5 + Klaxon.wav", "4", "3 + Ding.wav", "2 + Ding.wav",
                                             "1 + Ding.wav", "11 + BigExplosion.wav"},
                                            2);
    QTest::newRow("11, Check1 grayed")
        << "11"
        << "11" << Switches{2, 1, 1, 1, 1} << QStringList{"10", "9", "8"};
    QTest::newRow("5, all on") << "5"
                               << "5" << allOn
                               << repeated({"4", "3 + Ding.wav", "2 + Ding.wav", "1 + Ding.wav",
                                            "5 + BigExplosion.wav"},
                                           2);
    QTest::newRow("4, Check3 grayed")
        << "4"
        << "4" << Switches{1, 1, 2, 1, 1}
        << repeated({"3 + Ding.wav", "2 + Ding.wav", "1 + Ding.wav", "4 + BigExplosion.wav"}, 2);
    QTest::newRow("4, all off") << "4"
                                << "4" << allOff
                                << repeated({"3", "2", "1", "4 + BigExplosion.wav"}, 2);
    QTest::newRow("2, all on") << "2"
                               << "2" << allOn
                               << repeated({"1 + Ding.wav", "2 + BigExplosion.wav"}, 3);
    QTest::newRow("2, Check5 off")
        << "2"
        << "2" << allBut(4) << repeated({"1", "2 + BigExplosion.wav"}, 3);
    QTest::newRow("1, all on") << "1"
                               << "1" << allOn << repeated({"1 + BigExplosion.wav"}, 4);
    QTest::newRow("7 as typed") << " 7"
                                << " 7" << allOn
                                << repeated({"6", "5 + Klaxon.wav", "4", "3 + Ding.wav",
                                             "2 + Ding.wav", "1 + Ding.wav",
                                             " 7 + BigExplosion.wav"},
                                            2);
    // Past 0 there is no way back: the spawn time is not used and the count keeps falling, even
    // with a spawn time of 0 as in the next row.
    QTest::newRow("from 0, spawn time 10")
        << "0"
        << "10" << allOn << QStringList{"-1", "-2", "-3", "-4", "-5"};
    QTest::newRow("from 0, spawn time 0") << "0"
                                          << "0" << allOn << QStringList{"-1", "-2", "-3"};
    QTest::newRow("from -5") << "-5"
                             << "10" << allOn << QStringList{"-6", "-7", "-8"};
    // The reload copies the empty spawn time too. 2 ticks to 1, 1 ticks to an empty text with the
    // spawn sound, and the third tick finds no time and stops.
    QTest::newRow("empty spawn time at 0")
        << "2"
        << "" << allOn << QStringList{"1 + Ding.wav", " + BigExplosion.wav", " (no time set)"};
    QTest::newRow("started without a time") << ""
                                            << "" << allOn << QStringList{" (no time set)"};
}

void TestCountdownTick::timeline()
{
    QFETCH(QString, start);
    QFETCH(QString, spawnTime);
    QFETCH(Switches, switches);
    QFETCH(QStringList, shown);

    // One more tick than expected entries, so a missed stop shows up.
    const bool stops = shown.constLast().endsWith(u"(no time set)");
    // The row "empty spawn time at 0" expects 3 entries and asks for 4 ticks. Rows without a stop
    // ask for just as many ticks as entries, because their countdown would not end by itself.
    QCOMPARE(runTicks(start, spawnTime, switches, int(shown.size()) + (stops ? 1 : 0)), shown);
}

void TestCountdownTick::switchChangesTakeEffectOnTheNextTick()
{
    // Check4 (the 2-second warning) goes off before the 8th tick of the
    // first period and comes back on before the 8th tick of the second.
    const auto toggleCheck4 = [](int tick, TickInput &input) {
        // From 10, ticks 1 to 7 show 9 down to 3, so the 8th is the one that shows 2. The period
        // is 10 ticks long, which puts the next 2 on tick 18.
        if (tick == 8)
            input.switches[3] = 0;
        if (tick == 18)
            input.switches[3] = 1;
    };
    const QStringList period{"9", "8", "7", "6", "5 + Klaxon.wav", "4", "3 + Ding.wav"};
    QStringList expected;
    expected << period << "2"
             << "1 + Ding.wav"
             << "10 + BigExplosion.wav";
    expected << period << "2 + Ding.wav"
             << "1 + Ding.wav"
             << "10 + BigExplosion.wav";

    QCOMPARE(runTicks("10", "10", allOn, 20, toggleCheck4), expected);
}

void TestCountdownTick::cannotCountMessage()
{
    // The leading :: picks the free function, which this slot's own name would otherwise hide.
    QCOMPARE(::cannotCountMessage("99999"), MessageTexts::cannotCount("99999"));
    QCOMPARE(::cannotCountMessage("-32768"), MessageTexts::cannotCount("-32768"));
}

// What the main window hands to the sound server ahead of a countdown: every
// cue that a period with every warning on plays, each once.
void TestCountdownTick::countdownCuesHoldEveryCue()
{
    const QList<Cue> cues = countdownCues();
    // A set drops duplicates, so equal sizes mean that the list names no cue twice.
    QCOMPARE(QSet<Cue>(cues.begin(), cues.end()).size(), cues.size());
    // 12 lies above 10, so one period counts down through all five warning seconds. Starting at 10
    // would reach that second only by the reload and miss its warning.
    TickInput input{QStringLiteral("12"), QStringLiteral("12"), allOn};
    QList<Cue> played;
    for (int tick = 0; tick < 12; ++tick) {
        const TickOutcome outcome = CountdownTick(input);
        input.countdownText = outcome.countdownText;
        if (outcome.cue != Cue::None && !played.contains(outcome.cue))
            played.append(outcome.cue);
    }
    // Neither list holds a duplicate, so equal sizes together with the loop below, which looks up
    // each played cue, make them the same set.
    QCOMPARE(played.size(), cues.size());
    for (Cue cue : played)
        QVERIFY2(cues.contains(cue), qPrintable(cueFileName(cue).toString()));
}

QTEST_APPLESS_MAIN(TestCountdownTick)
#include "tst_countdowntick.moc"
