// The countdown object on its own: fake timer, recorded cues, no window.

#include "countdown/countdown.h"
#include "countdown/countdowntick.h"
#include "countdownfakes.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Switch values are ints because a switch has more than two states: 0 is off, 1 on, and one row
// below passes 2 for a grayed switch.
constexpr std::array<int, 5> allOn{1, 1, 1, 1, 1};

// The first character of cueFileName is dropped, so the rows can list bare names such as
// "Ding.wav". Order and repeats are kept, and an empty list gives an empty string.
QString cueNames(const QList<Cue> &cues)
{
    QStringList names;
    for (Cue cue : cues)
        names << cueFileName(cue).mid(1).toString();
    return names.join(u' ');
}

// These words are what the "stopped" column of the rows holds. Without a default case, a value
// outside the enumerators falls through to an empty string.
QString reasonName(StopReason reason)
{
    switch (reason) {
    case StopReason::Asked:
        return QStringLiteral("asked");
    case StopReason::NoTeam:
        return QStringLiteral("no team");
    case StopReason::NoTimeSet:
        return QStringLiteral("no time");
    case StopReason::CannotCount:
        return QStringLiteral("cannot count");
    }
    return {};
}

} // namespace

// Tests drive the countdown through its setters and let time pass only by firing the fake timer,
// so nothing waits on a clock. What comes out is read from three places: the countdown's own
// state, the cues recorded by the fake, and the stop reasons gathered in a list.
class TestCountdown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no row sees the count,
    // team or cues of the one before.
    void init()
    {
        timer = std::make_unique<FakeTickTimer>();
        cues = std::make_unique<RecordingCues>();
        countdown = std::make_unique<Countdown>(*timer, *cues);
        // The two strings are the default spawn times, Allies first and then Axis;
        // theEnemysDefaultSpawnTime relies on them being different.
        countdown->setOptions({allOn, QStringLiteral("25"), QStringLiteral("30")});
        // The test object outlives the rows, so reasons from an earlier row would otherwise still
        // be listed.
        stops.clear();
        connect(countdown.get(), &Countdown::stopped, this,
                [this](StopReason reason) { stops << reasonName(reason); });
    }

    // Each row runs a script, then checks the count, whether it runs, the
    // cues played and the stops told, in order.
    //   allies / axis   choose the team
    //   spawn:T         the spawn time as entered
    //   count:T         the count as shown (the spawn time entry sets it)
    //   start stop reset
    //   tick            one tick on time; tick:N, N ticks due at once
    //   switches:ABCDE  the five warning switches
    void operations_data()
    {
        // The column names must match the strings given to QFETCH and QTEST in operations().
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("cues");
        QTest::addColumn<QStringList>("stopped");

        QTest::newRow("start without a team") << "spawn:12 count:12 start"
                                              << "12" << false << "" << QStringList{"no team"};
        QTest::newRow("start counts from the spawn time") << "allies spawn:12 count:7 start"
                                                          << "12" << true << "" << QStringList{};
        QTest::newRow("a tick takes a second off")
            << "allies spawn:12 start tick tick"
            << "10" << true << "Warning.wav" << QStringList{};
        // Seven ticks from 6 show 5, 4, 3, 2, 1, 6, 5. Four is silent, the explosion comes with
        // the reload straight from 1 to 6, and the last Klaxon belongs to the second round.
        QTest::newRow("warnings and the spawn")
            << "axis spawn:6 start tick tick tick tick tick tick tick"
            << "5" << true << "Klaxon.wav Ding.wav Ding.wav Ding.wav BigExplosion.wav Klaxon.wav"
            << QStringList{};
        // Digits two and three are 0, which silences the warnings at 5 and 3; those at 2 and 1 and
        // the explosion remain.
        QTest::newRow("a switch off silences its warning")
            << "axis spawn:6 switches:10011 start tick tick tick tick tick tick"
            << "6" << true << "Ding.wav Ding.wav BigExplosion.wav" << QStringList{};
        QTest::newRow("a grayed 3-second switch still warns")
            << "axis spawn:4 switches:00200 start tick"
            << "3" << true << "Ding.wav" << QStringList{};
        // The six ticks pass 10, whose warning is not played, and end on 6, which has none.
        QTest::newRow("held-up ticks count at once, only the last one's cue")
            << "allies spawn:12 start tick:6"
            << "6" << true << "" << QStringList{};
        QTest::newRow("held-up ticks ending on a warning")
            << "allies spawn:12 start tick:7"
            << "5" << true << "Klaxon.wav" << QStringList{};
        // The counts are 2, 1, 3, 2: the explosion at the reload is skipped and only the Ding for
        // the final 2 is heard.
        QTest::newRow("held-up ticks across the spawn reload")
            << "allies spawn:3 start tick:4"
            << "2" << true << "Ding.wav" << QStringList{};
        QTest::newRow("stop keeps the count") << "allies spawn:12 start tick stop tick"
                                              << "11" << false << "" << QStringList{"asked"};
        QTest::newRow("reset while running") << "allies spawn:12 start tick reset tick"
                                             << "11" << true << "" << QStringList{};
        QTest::newRow("reset while stopped only shows") << "allies spawn:12 count:4 reset"
                                                        << "12" << false << "" << QStringList{};
        // Starting is accepted with an empty time; the first tick stops the countdown, and the
        // second must not report another stop.
        QTest::newRow("no time set stops at the first tick")
            << "allies spawn: start tick tick"
            << "" << false << "" << QStringList{"no time"};
        QTest::newRow("an empty spawn time stops after the spawn, which is not heard")
            << "allies spawn:2 start spawn: tick:3"
            << "" << false << "" << QStringList{"no time"};
        QTest::newRow("a count beyond 16 bits stops and stays")
            << "allies spawn:99999 start tick"
            << "99999" << false << "" << QStringList{"cannot count"};
        // The reload comes when counting down from 1, so a start at 0 goes to -1 and -2 without
        // reaching it.
        QTest::newRow("zero counts below zero, silent") << "allies spawn:0 start tick tick"
                                                        << "-2" << true << "" << QStringList{};
    }

    void operations()
    {
        QFETCH(QString, script);
        // Steps are split at single spaces, so an argument cannot contain one. "spawn:" with
        // nothing after it enters an empty spawn time.
        for (const QString &step : script.split(u' ')) {
            if (step == u"allies")
                countdown->setTeam(Team::Allies);
            else if (step == u"axis")
                countdown->setTeam(Team::Axis);
            else if (step.startsWith(u"spawn:"))
                countdown->setSpawnTime(step.mid(6));
            else if (step.startsWith(u"count:"))
                countdown->setCount(step.mid(6));
            else if (step == u"start")
                countdown->start();
            else if (step == u"stop")
                countdown->stop();
            else if (step == u"reset")
                countdown->reset();
            else if (step == u"tick")
                timer->fire();
            else if (step.startsWith(u"tick:"))
                timer->fire(step.mid(5).toInt());
            else if (step.startsWith(u"switches:")) {
                // Changing a copy of the current options keeps the default spawn times set in
                // init().
                CountdownOptions options = countdown->options();
                // The digits start at index 9, just after "switches:", and there must be five of
                // them. Digit values are stored as they are, so a 2 stays a grayed switch.
                for (int i = 0; i < 5; ++i)
                    options.warningSwitches[std::size_t(i)] = step.at(9 + i).digitValue();
                countdown->setOptions(options);
            } else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        // QTEST leaves the function at the first mismatch, so a wrong count hides the results of
        // the checks after it.
        QTEST(countdown->count(), "count");
        QTEST(countdown->isRunning(), "running");
        QTEST(cueNames(cues->played), "cues");
        QTEST(stops, "stopped");
    }

    void startReadiesTheCountdownsCuesAndStartsAFullSecond()
    {
        countdown->setTeam(Team::Axis);
        countdown->setSpawnTime(QStringLiteral("9"));
        QSignalSpy started(countdown.get(), &Countdown::started);
        countdown->start();
        // Starting again while running is not ignored: it signals once more and begins a new full
        // second.
        countdown->start();
        QCOMPARE(started.size(), 2);
        QCOMPARE(timer->phaseStarts, 2);
        // Only the head of the list is compared, so cues readied after the first set do not
        // matter.
        QCOMPARE(cues->preloaded.mid(0, countdownCues().size()), countdownCues());
        countdown->reset();
        QCOMPARE(timer->phaseStarts, 3);
    }

    void countChangedTellsEachNewCount()
    {
        // The spy is in place before the team and spawn time are set, so the single "3" expected
        // below covers both the setup and the start.
        QSignalSpy changed(countdown.get(), &Countdown::countChanged);
        countdown->setTeam(Team::Allies);
        countdown->setSpawnTime(QStringLiteral("3"));
        countdown->start();
        timer->fire();
        timer->fire(2);
        QStringList shown;
        for (const QList<QVariant> &arguments : std::as_const(changed))
            shown << arguments.at(0).toString();
        // The held-up pair shows both counts, the spawn's reload among them.
        QCOMPARE(shown, (QStringList{"3", "2", "1", "3"}));
    }

    void theEnemysDefaultSpawnTime_data()
    {
        QTest::addColumn<Team>("team");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << Team::None << "";
        QTest::newRow("allies face axis") << Team::Allies << "30";
        QTest::newRow("axis face allies") << Team::Axis << "25";
    }

    void theEnemysDefaultSpawnTime()
    {
        QFETCH(Team, team);
        countdown->setTeam(team);
        QTEST(countdown->enemySpawnTime(), "expected");
    }

private:
    // Members are destroyed in reverse order, so the countdown goes before the timer and cues it
    // was built on.
    std::unique_ptr<FakeTickTimer> timer;
    std::unique_ptr<RecordingCues> cues;
    std::unique_ptr<Countdown> countdown;
    QStringList stops;
};

// This main creates a QCoreApplication rather than a GUI one, so the test needs no display.
QTEST_GUILESS_MAIN(TestCountdown)
#include "tst_countdown.moc"
