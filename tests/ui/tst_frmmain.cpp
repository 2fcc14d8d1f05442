/*
 * Drives the main window with short scripts of user actions and with a clock the tests advance
 * themselves, then compares the countdown label, the spawn time box, the timer, the messages and
 * the sounds with what is expected. Before each test and each data row, init() builds a fresh
 * ProgramFixture and a WindowScript on its windows, and the tests reach the form through the
 * pointer the script returns. The fixture collects messages and sounds in lists, so a test that
 * wants only those of a later step clears the lists first.
 */
#include "app/application.h"
#include "countdown/countdown.h"
#include "countdown/numerictext.h"
#include "messagetexts.h"
#include "platform/deadlinetimer.h"
#include "programfixture.h"
#include "renders.h"
#include "windows/frmmain.h"
#include "windowscript.h"

#include <QtTest>
#include <limits>

using namespace std::chrono_literals;
using namespace MessageTexts;

// QtTest runs the private slots as tests, takes the rows of a test from the slot of the same name
// ending in _data, and calls init() and cleanup() around each row. No row therefore sees the state
// that the one before it left.
class TestFrmMain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void init()
    {
        program = std::make_unique<ProgramFixture>();
        script = std::make_unique<WindowScript>(program->windows);
        main = script->main();
    }

    void cleanup()
    {
        // The script was built on program->windows, so it goes before the fixture that holds them.
        // The pointer main must not be used from here until the next init().
        script.reset();
        program.reset();
    }

    // The design values are the form's (tst_designvalues); this is the state
    // a load leaves.
    void loadsWithItsDesignState()
    {
        // With no team chosen after a load, a script that starts without "allies" or "axis" ends
        // in the NoTeam message.
        QVERIFY(!main->optAlliesTeam->isChecked() && !main->optAxisTeam->isChecked());
        QCOMPARE(main->txtNewSpawnTime->text(), QString());
        QCOMPARE(main->lblShowEnemySpawn->text(), QString());
        QVERIFY(!main->SpawnTimer->isEnabled());
        QVERIFY(main->txtNewSpawnTime->isEnabled() && main->optionsMenuEnabled());
        QVERIFY(!main->isVisible());
    }

    // Each row runs a script of user actions (windowscript.h), then checks
    // the whole state.
    void operations_data()
    {
        // The messages column is the full list since the load, in order, so an empty list means
        // that no box came up at all. The running column is the state of SpawnTimer.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("running");

        QTest::newRow("start without a team") << "type:20 start"
                                              << "20"
                                              << "20" << QStringList{NoTeam} << false;
        QTest::newRow("start, then a tick") << "allies set:20 start tick"
                                            << "19"
                                            << "20" << QStringList{} << true;
        // Deleting the last character brings OnlyNumbers, and the tick brings NoTime. Start itself
        // accepts the empty box; the countdown stops only at the tick.
        QTest::newRow("start with an empty box stops at the first tick")
            << "allies backspace backspace start tick"
            << ""
            << "" << QStringList{OnlyNumbers, NoTime} << false;
        QTest::newRow("start while running reloads") << "axis set:20 start tick tick start"
                                                     << "20"
                                                     << "20" << QStringList{} << true;
        QTest::newRow("stop keeps the seconds") << "axis set:20 start tick tick stop"
                                                << "18"
                                                << "20" << QStringList{} << false;
        QTest::newRow("start after stop begins anew") << "axis set:20 start tick stop start"
                                                      << "20"
                                                      << "20" << QStringList{} << true;
        QTest::newRow("reset while running") << "axis set:20 start tick tick reset"
                                             << "20"
                                             << "20" << QStringList{} << true;
        // Reset loads the 20 from the box in both states but leaves the timer as it finds it:
        // running in the row above, stopped here.
        QTest::newRow("reset while stopped shows without starting")
            << "axis set:20 start tick stop reset"
            << "20"
            << "20" << QStringList{} << false;
        QTest::newRow("typing 2 then 5") << "type:2 type:5"
                                         << "25"
                                         << "25" << QStringList{} << false;
        // The emptied box is refused, and the label keeps the last accepted text, 7.
        QTest::newRow("deleting the last character") << "type:7 backspace"
                                                     << "7"
                                                     << "" << QStringList{OnlyNumbers} << false;
        // Emptying the box costs one message, as in the row above. A refused character costs two,
        // one for the character and one for the box that is emptied because of it.
        QTest::newRow("a letter") << "type:a"
                                  << ""
                                  << "" << QStringList{OnlyNumbers, OnlyNumbers} << false;
        QTest::newRow("a minus sign") << "type:-"
                                      << ""
                                      << "" << QStringList{OnlyNumbers, OnlyNumbers} << false;
        // The 0 stays in the box and has a message of its own, but it does not reach the label,
        // which still shows the 9. The first message comes from the backspace.
        QTest::newRow("zero") << "type:9 backspace type:0"
                              << "9"
                              << "0" << QStringList{OnlyNumbers, UnderOneSecond} << false;
        // Start takes the 0 from the box without a second message, and the two ticks lead to -1
        // and -2.
        QTest::newRow("zero then start counts below zero")
            << "allies set:0 start tick tick"
            << "-2"
            << "0" << QStringList{UnderOneSecond} << true;
        // The text passes as a number and goes to the label as typed, point included.
        QTest::newRow("one followed by a point") << "type:1."
                                                 << "1."
                                                 << "1." << QStringList{} << false;
        QTest::newRow("a third character cannot be typed") << "type:123"
                                                           << "12"
                                                           << "12" << QStringList{} << false;
        QTest::newRow("F1 starts") << "axis set:15 F1 tick"
                                   << "14"
                                   << "15" << QStringList{} << true;
        QTest::newRow("F2 stops") << "axis set:15 F1 tick F2"
                                  << "14"
                                  << "15" << QStringList{} << false;
        QTest::newRow("F4 resets") << "axis set:15 F1 tick tick F4"
                                   << "15"
                                   << "15" << QStringList{} << true;
        QTest::newRow("F1 without a team") << "F1"
                                           << ""
                                           << "" << QStringList{NoTeam} << false;
    }

    void operations()
    {
        QFETCH(QString, steps);
        QVERIFY(script->run(steps));
        // QTEST compares with the column of the current row that its second argument names, so
        // these names must match those in operations_data().
        QTEST(main->lblShowEnemySpawn->text(), "label");
        QTEST(main->txtNewSpawnTime->text(), "box");
        QTEST(program->messages.texts(), "messages");
        QFETCH(bool, running);
        QCOMPARE(main->SpawnTimer->isEnabled(), running);
        // The input lock is always the opposite of the countdown.
        QCOMPARE(main->txtNewSpawnTime->isEnabled(), !running);
        QCOMPARE(main->optionsMenuEnabled(), !running);
    }

    void messagesHaveTheirTitlesAndStyle()
    {
        QVERIFY(script->run(QStringLiteral("start type:x")));
        // Start without a team comes first, then the two messages of a refused character. Whole
        // boxes are compared, so text, style, title and order all count.
        QCOMPARE(program->messages.boxes,
                 (QList<FakeMessageBoxes::Box>{{NoTeam, MsgBoxStyle::Plain, NoTeamTitle},
                                               {OnlyNumbers, MsgBoxStyle::Plain, DefaultTitle},
                                               {OnlyNumbers, MsgBoxStyle::Plain, DefaultTitle}}));
    }

    void stopSequenceDisablesTheTimerBeforeItsMessage()
    {
        QVERIFY(script->run(QStringLiteral("allies backspace backspace start")));
        // Emptying the box has already left an OnlyNumbers message. Without this line, value(0)
        // below would be that one and not the tick's.
        program->messages.boxes.clear();
        // Both begin as true, so a callback that never ran would fail the checks below. The lambda
        // refers to these locals, so it may be called only while this function runs.
        bool timerWhileOpen = true, boxWhileOpen = true;
        program->messages.onShow = [&](const FakeMessageBoxes::Box &) {
            timerWhileOpen = main->SpawnTimer->isEnabled();
            boxWhileOpen = main->txtNewSpawnTime->isEnabled();
        };
        QVERIFY(script->run(QStringLiteral("tick")));
        QCOMPARE(program->messages.boxes.value(0).title, NoTimeTitle);
        QVERIFY(!timerWhileOpen);
        QVERIFY(!boxWhileOpen);
        // The order is timer off, message, input unlocked: the box was still locked while the
        // message was open and is free once it has closed.
        QVERIFY(main->txtNewSpawnTime->isEnabled() && main->optionsMenuEnabled());
    }

    void uncountableTextStopsWithAMessage()
    {
        // The label step puts the limit straight into the label, which saves the 32768 ticks down
        // from 0. One less than -32768 does not fit into 16 bits, so the tick reports the text and
        // leaves it standing.
        QVERIFY(script->run(QStringLiteral("allies start label:-32768 tick")));
        QCOMPARE(program->messages.texts().value(0), cannotCount(QStringLiteral("-32768")));
        QVERIFY(!main->SpawnTimer->isEnabled());
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("-32768"));
    }

    // A count of 0 or below goes on down, silent, a second at a time. At the
    // last count a 16-bit number holds, the next tick stops the countdown with
    // one message and leaves the label as it was; later deadlines do nothing.
    // A loop held up for hours counts every due tick at once and ends the same.
    //   from    the count the script leaves in the label
    void countingBelowZeroStopsAtTheLimit_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("heldUp");

        QTest::newRow("spawn time 0, tick by tick") << "allies set:0 start" << 0 << false;
        QTest::newRow("spawn time 0, held up for hours") << "allies set:0 start" << 0 << true;
        // The first tick counts 2 down to 1. The second ends the period and reloads from the box,
        // where 0 has meanwhile replaced the 2, so the long count begins at 0.
        QTest::newRow("0 reloaded after the spawn cue, tick by tick")
            << "axis set:2 start set:0 tick tick" << 0 << false;
        QTest::newRow("0 reloaded after the spawn cue, held up for hours")
            << "axis set:2 start set:0 tick tick" << 0 << true;
        QTest::newRow("negative spawn time, tick by tick") << "allies set:-5 start" << -5 << false;
    }

    void countingBelowZeroStopsAtTheLimit()
    {
        QFETCH(QString, steps);
        QFETCH(int, from);
        QFETCH(bool, heldUp);
        QVERIFY(script->run(steps));
        QCOMPARE(main->lblShowEnemySpawn->text(), integerToText(from));
        // The script may have left the message for a spawn time of 0 and the cues of its ticks.
        // Only what the long count brings is to be checked.
        program->messages.boxes.clear();
        program->sound.played.clear();

        const int limit = std::numeric_limits<qint16>::min();
        if (heldUp) {
            // 10 h are 36000 s, and from 0 the limit is reached after 32768 s, so the stopping
            // tick falls inside this one jump.
            advance(10h);
        } else {
            // From 0 the loop makes 32768 steps, showing -1 to -32768. It ends the test at the
            // first wrong label, so the failure names the count where things went apart.
            for (int count = from - 1; count >= limit; --count) {
                advance(1000ms);
                if (main->lblShowEnemySpawn->text() != integerToText(count))
                    QFAIL(qPrintable(QStringLiteral("shows %1 where %2 was due")
                                         .arg(main->lblShowEnemySpawn->text())
                                         .arg(count)));
            }
            // The limit itself is still a valid count: the timer runs on in silence, and only the
            // next second stops it.
            QVERIFY(program->messages.boxes.isEmpty());
            QVERIFY(main->SpawnTimer->isEnabled());
            advance(1000ms);
        }

        const QString last = integerToText(limit);
        QCOMPARE(
            program->messages.boxes,
            (QList<FakeMessageBoxes::Box>{{cannotCount(last), MsgBoxStyle::Plain, DefaultTitle}}));
        QCOMPARE(main->lblShowEnemySpawn->text(), last);
        QVERIFY(!main->SpawnTimer->isEnabled());
        QVERIFY(main->txtNewSpawnTime->isEnabled() && main->optionsMenuEnabled());
        QCOMPARE(program->sound.played, QStringList{});

        // Time goes on after the stop. A second message or a changed label would mean that the
        // countdown is still being served.
        advance(heldUp ? 10h : 5000ms);
        QCOMPARE(program->messages.boxes.size(), 1);
        QCOMPARE(main->lblShowEnemySpawn->text(), last);
    }

    void cuesOfAPeriod()
    {
        // The six ticks take the label through 5, 4, 3, 2 and 1 and back to 6, which is one whole
        // period; 0 is not shown.
        QVERIFY(script->run(QStringLiteral("allies set:6 start tick tick tick tick tick tick")));
        QCOMPARE(program->sound.playedNames(), (QStringList{"Klaxon.wav", "Ding.wav", "Ding.wav",
                                                            "Ding.wav", "BigExplosion.wav"}));
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("6"));
        // Start had handed every one of them to the sound server ahead.
        for (const QString &path : program->sound.played)
            QVERIFY2(program->sound.preloaded.contains(path), qPrintable(path));
    }

    // Start and Reset begin a full second from the press, whatever the phase.
    void startAndResetBeginAFullSecond_data()
    {
        QTest::addColumn<QString>("press");
        QTest::newRow("start while running") << "start";
        QTest::newRow("reset while running") << "reset";
    }

    void startAndResetBeginAFullSecond()
    {
        QFETCH(QString, press);
        QVERIFY(script->run(QStringLiteral("allies set:20 start")));
        advance(1000ms); // 19
        advance(600ms);
        QVERIFY(script->run(press)); // 20 again, 1.6 s after the start
        // The old deadline, 2 s after the start, has passed by now (2.599 s) without a tick, so
        // the press has replaced it with one at 2.6 s.
        advance(999ms);
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("20"));
        advance(1ms);
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("19"));
        advance(1000ms);
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("18"));
    }

    void heldUpLoopCatchesUpWithOneCue()
    {
        QVERIFY(script->run(QStringLiteral("allies set:10 start")));
        advance(4000ms); // 6
        program->sound.played.clear();
        advance(3500ms); // three ticks due at once: 5, 4, 3
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("3"));
        QCOMPARE(program->sound.playedNames(), QStringList{"Ding.wav"});
        // Late ticks do not shift the later ones: the loop came back 7.5 s after the start, and
        // the next tick is still due at 8 s.
        advance(500ms);
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("2"));
    }

    void rendersToPng()
    {
        QVERIFY(script->run(QStringLiteral("allies set:25 start tick")));
        QVERIFY(!saveRender(main, QStringLiteral("frmMain")).isEmpty());
    }

private:
    // Moves the script's clock and lets what has become due happen before it returns, so the tests
    // can read the label at once and wait for no real seconds.
    void advance(std::chrono::nanoseconds by) { script->clock().advance(by); }

    // Declared before script, so that it is destroyed after it even where cleanup() has not run.
    std::unique_ptr<ProgramFixture> program;
    std::unique_ptr<WindowScript> script;
    // Not owned here: init() sets it from the script, and it is good until cleanup().
    frmMain *main = nullptr;
};

// The Q_OBJECT class is defined in this source file and not in a header, so its moc output has to
// be included below it.
QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
