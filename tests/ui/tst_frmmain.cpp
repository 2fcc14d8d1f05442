#include "app/application.h"
#include "countdown/countdown.h"
#include "countdown/numerictext.h"
#include "platform/deadlinetimer.h"
#include "programfixture.h"
#include "renders.h"
#include "windows/frmmain.h"

#include <QtTest>
#include <limits>

using namespace std::chrono_literals;

class TestFrmMain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void init()
    {
        program = std::make_unique<ProgramFixture>();
        main = form<frmMain>();
        now = 0ns;
        main->SpawnTimer->setClock([this] { return now; });
    }

    void cleanup() { program.reset(); }

    void loadsWithItsDesignState()
    {
        QCOMPARE(main->windowTitle(), QStringLiteral("Vorlent - made by Kestrum"));
        QCOMPARE(main->centralWidget()->size(), QSize(356, 239));
        QCOMPARE(main->cmdStart->geometry(), QRect(240, 16, 97, 41));
        QCOMPARE(main->lblShowEnemySpawn->geometry(), QRect(264, 192, 33, 17));
        QVERIFY(!main->optAlliesTeam->isChecked() && !main->optAxisTeam->isChecked());
        QCOMPARE(main->txtNewSpawnTime->text(), QString());
        QCOMPARE(main->txtNewSpawnTime->maxLength(), 2);
        QCOMPARE(main->lblShowEnemySpawn->text(), QString());
        QVERIFY(!main->SpawnTimer->isEnabled());
        QVERIFY(main->txtNewSpawnTime->isEnabled() && main->optionsMenuEnabled());
        QVERIFY(!main->isVisible());
        QCOMPARE(main->mnuExit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    }

    void focusOrder()
    {
        const QList<QWidget *> expected{
            main->optAlliesTeam, main->optAxisTeam,     main->cmdStart,  main->cmdStop,
            main->cmdReset,      main->txtNewSpawnTime, main->cmdShowHKI};
        for (qsizetype i = 0; i + 1 < expected.size(); ++i)
            QCOMPARE(expected[i]->nextInFocusChain(), expected[i + 1]);
    }

    // Each row runs a script of user actions, then checks the whole state.
    //   allies / axis      choose the team
    //   type:T             type T into the spawn time box
    //   backspace          delete the last character of the box
    //   set:T              put T into the box as other windows do
    //   start stop reset   the buttons
    //   F1 F2 F4           the menu shortcuts
    //   tick               one second passes
    void operations_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("running");

        const QString team = QStringLiteral("Please choose your team first...");
        const QString noTime = QStringLiteral("Please set a time first...");
        const QString numbers = QStringLiteral("Please, only use numbers from 1 to 99");
        const QString under1 = QStringLiteral("Please don't use a number under 1 second");

        QTest::newRow("start without a team") << "type:20 start"
                                              << "20"
                                              << "20" << QStringList{team} << false;
        QTest::newRow("start, then a tick") << "allies set:20 start tick"
                                            << "19"
                                            << "20" << QStringList{} << true;
        QTest::newRow("start with an empty box stops at the first tick")
            << "allies backspace backspace start tick"
            << ""
            << "" << QStringList{numbers, noTime} << false;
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
        QTest::newRow("reset while stopped shows without starting")
            << "axis set:20 start tick stop reset"
            << "20"
            << "20" << QStringList{} << false;
        QTest::newRow("typing 2 then 5") << "type:2 type:5"
                                         << "25"
                                         << "25" << QStringList{} << false;
        QTest::newRow("deleting the last character") << "type:7 backspace"
                                                     << "7"
                                                     << "" << QStringList{numbers} << false;
        QTest::newRow("a letter") << "type:a"
                                  << ""
                                  << "" << QStringList{numbers, numbers} << false;
        QTest::newRow("a minus sign") << "type:-"
                                      << ""
                                      << "" << QStringList{numbers, numbers} << false;
        QTest::newRow("zero") << "type:9 backspace type:0"
                              << "9"
                              << "0" << QStringList{numbers, under1} << false;
        QTest::newRow("zero then start counts below zero") << "allies set:0 start tick tick"
                                                           << "-2"
                                                           << "0" << QStringList{under1} << true;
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
                                           << "" << QStringList{team} << false;
    }

    void operations()
    {
        QFETCH(QString, script);
        run(script);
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
        run(QStringLiteral("start type:x"));
        const QString numbers = QStringLiteral("Please, only use numbers from 1 to 99");
        QCOMPARE(program->messages.boxes,
                 (QList<FakeMessageBoxes::Box>{
                     {QStringLiteral("Please choose your team first..."), MsgBoxStyle::Plain,
                      QStringLiteral("LOL, please choose your team first...")},
                     {numbers, MsgBoxStyle::Plain, QStringLiteral("Vorlent")},
                     {numbers, MsgBoxStyle::Plain, QStringLiteral("Vorlent")}}));
    }

    void stopSequenceDisablesTheTimerBeforeItsMessage()
    {
        run(QStringLiteral("allies backspace backspace start"));
        program->messages.boxes.clear();
        bool timerWhileOpen = true, boxWhileOpen = true;
        program->messages.onShow = [&](const FakeMessageBoxes::Box &) {
            timerWhileOpen = main->SpawnTimer->isEnabled();
            boxWhileOpen = main->txtNewSpawnTime->isEnabled();
        };
        run(QStringLiteral("tick"));
        QCOMPARE(program->messages.boxes.value(0).title,
                 QStringLiteral("LOL, please choose a time..."));
        QVERIFY(!timerWhileOpen);
        QVERIFY(!boxWhileOpen);
        QVERIFY(main->txtNewSpawnTime->isEnabled() && main->optionsMenuEnabled());
    }

    void uncountableTextStopsWithAMessage()
    {
        run(QStringLiteral("allies start"));
        main->countdown()->setCount(QStringLiteral("-32768"));
        run(QStringLiteral("tick"));
        QCOMPARE(
            program->messages.texts().value(0),
            QStringLiteral("Cannot count down from \"-32768\": the countdown has been stopped."));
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
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("heldUp");

        QTest::newRow("spawn time 0, tick by tick") << "allies set:0 start" << 0 << false;
        QTest::newRow("spawn time 0, held up for hours") << "allies set:0 start" << 0 << true;
        QTest::newRow("0 reloaded after the spawn cue, tick by tick")
            << "axis set:2 start set:0 tick tick" << 0 << false;
        QTest::newRow("0 reloaded after the spawn cue, held up for hours")
            << "axis set:2 start set:0 tick tick" << 0 << true;
        QTest::newRow("negative spawn time, tick by tick") << "allies set:-5 start" << -5 << false;
    }

    void countingBelowZeroStopsAtTheLimit()
    {
        QFETCH(QString, script);
        QFETCH(int, from);
        QFETCH(bool, heldUp);
        run(script);
        QCOMPARE(main->lblShowEnemySpawn->text(), integerToText(from));
        program->messages.boxes.clear();
        program->sound.played.clear();

        const int limit = std::numeric_limits<qint16>::min();
        if (heldUp) {
            advance(10h);
        } else {
            for (int count = from - 1; count >= limit; --count) {
                advance(1000ms);
                if (main->lblShowEnemySpawn->text() != integerToText(count))
                    QFAIL(qPrintable(QStringLiteral("shows %1 where %2 was due")
                                         .arg(main->lblShowEnemySpawn->text())
                                         .arg(count)));
            }
            QVERIFY(program->messages.boxes.isEmpty());
            QVERIFY(main->SpawnTimer->isEnabled());
            advance(1000ms);
        }

        const QString last = integerToText(limit);
        QCOMPARE(
            program->messages.boxes,
            (QList<FakeMessageBoxes::Box>{
                {QStringLiteral("Cannot count down from \"%1\": the countdown has been stopped.")
                     .arg(last),
                 MsgBoxStyle::Plain, QStringLiteral("Vorlent")}}));
        QCOMPARE(main->lblShowEnemySpawn->text(), last);
        QVERIFY(!main->SpawnTimer->isEnabled());
        QVERIFY(main->txtNewSpawnTime->isEnabled() && main->optionsMenuEnabled());
        QCOMPARE(program->sound.played, QStringList{});

        advance(heldUp ? 10h : 5000ms);
        QCOMPARE(program->messages.boxes.size(), 1);
        QCOMPARE(main->lblShowEnemySpawn->text(), last);
    }

    void cuesOfAPeriod()
    {
        run(QStringLiteral("allies set:6 start"));
        for (int i = 0; i < 6; ++i)
            run(QStringLiteral("tick"));
        QCOMPARE(playedNames(), (QStringList{"Klaxon.wav", "Ding.wav", "Ding.wav", "Ding.wav",
                                             "BigExplosion.wav"}));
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
        run(QStringLiteral("allies set:20 start"));
        advance(1000ms); // 19
        advance(600ms);
        run(press); // 20 again, 1.6 s after the start
        advance(999ms);
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("20"));
        advance(1ms);
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("19"));
        advance(1000ms);
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("18"));
    }

    void heldUpLoopCatchesUpWithOneCue()
    {
        run(QStringLiteral("allies set:10 start"));
        advance(4000ms); // 6
        program->sound.played.clear();
        advance(3500ms); // three ticks due at once: 5, 4, 3
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("3"));
        QCOMPARE(playedNames(), QStringList{"Ding.wav"});
        advance(500ms);
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("2"));
    }

    void rendersToPng()
    {
        run(QStringLiteral("allies set:25 start tick"));
        QVERIFY(!saveRender(main, QStringLiteral("frmMain")).isEmpty());
    }

private:
    void run(const QString &script)
    {
        for (const QString &step : script.split(u' ', Qt::SkipEmptyParts)) {
            if (step == u"allies")
                main->optAlliesTeam->click();
            else if (step == u"axis")
                main->optAxisTeam->click();
            else if (step.startsWith(u"type:"))
                QTest::keyClicks(main->txtNewSpawnTime, step.mid(5));
            else if (step == u"backspace")
                QTest::keyClick(main->txtNewSpawnTime, Qt::Key_Backspace);
            else if (step.startsWith(u"set:"))
                main->txtNewSpawnTime->setText(step.mid(4));
            else if (step == u"start")
                main->cmdStart->click();
            else if (step == u"stop")
                main->cmdStop->click();
            else if (step == u"reset")
                main->cmdReset->click();
            else if (step.startsWith(u'F'))
                pressShortcut(QKeySequence(step));
            else if (step == u"tick")
                advance(1000ms);
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

    void pressShortcut(const QKeySequence &key)
    {
        program->windows.show<frmMain>();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTest::keySequence(main, key);
    }

    void advance(std::chrono::nanoseconds by)
    {
        now += by;
        main->SpawnTimer->handleDeadline();
    }

    QStringList playedNames() const
    {
        QStringList names;
        for (const QString &path : program->sound.played)
            names.append(QFileInfo(path).fileName());
        return names;
    }

    std::unique_ptr<ProgramFixture> program;
    frmMain *main = nullptr;
    std::chrono::nanoseconds now{};
};

QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
