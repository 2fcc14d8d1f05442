// The main window's hotkeys that the user may bind: turning the others off
// and on, with its cues and the word in the window, and moving the countdown
// a second later or earlier. They are pressed as every source presses them,
// through the back end, on the offscreen platform with recording fakes.

#include "app/application.h"
#include "fakeclock.h"
#include "platform/hotkeys/hotkeydispatcher.h"
#include "programfixture.h"
#include "renders.h"
#include "windows/frmmain.h"

#include <QtTest>

using namespace std::chrono_literals;

class TestHotkeyPause : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void init()
    {
        program = std::make_unique<ProgramFixture>();
        main = form<frmMain>();
        clock = FakeClock();
        clock.drive(main->SpawnTimer);
        main->optAlliesTeam->click();
        main->txtNewSpawnTime->setText(QStringLiteral("12"));
    }

    void cleanup() { program.reset(); }

    void pauseAndResume()
    {
        const std::shared_ptr<HotkeyDispatcher> hotkeys = HotkeyDispatcher::acquire();
        QVERIFY(main->lblHotkeysPaused->isHidden());

        hotkeys->activate(HotkeyAction::ToggleHotkeys);
        QCOMPARE(program->sound.playedNames(), QStringList{"HotkeysOff.wav"});
        QVERIFY(!main->lblHotkeysPaused->isHidden());
        main->show();
        QVERIFY(!saveRender(main, QStringLiteral("frmMain-hotkeys-paused")).isEmpty());

        // Every other hotkey rests; the window's own buttons do not.
        for (const HotkeyActionInfo &info : hotkeyActions()) {
            if (info.action != HotkeyAction::ToggleHotkeys)
                hotkeys->activate(info.action);
        }
        QVERIFY(!main->SpawnTimer->isEnabled());
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("12"));
        QCOMPARE(program->sound.playedNames(), QStringList{"HotkeysOff.wav"});
        main->cmdStart->click();
        QVERIFY(main->SpawnTimer->isEnabled());
        main->cmdStop->click();

        hotkeys->activate(HotkeyAction::ToggleHotkeys);
        QCOMPARE(program->sound.playedNames(), (QStringList{"HotkeysOff.wav", "HotkeysOn.wav"}));
        QVERIFY(main->lblHotkeysPaused->isHidden());
        hotkeys->activate(HotkeyAction::Start);
        QVERIFY(main->SpawnTimer->isEnabled());
    }

    // The pause key follows the rule of every hotkey: not while a message box
    // is open.
    void pauseKeyWaitsForAnOpenMessageBox()
    {
        program->messages.onShow = [](const FakeMessageBoxes::Box &) {
            HotkeyDispatcher::acquire()->activate(HotkeyAction::ToggleHotkeys);
        };
        main->txtNewSpawnTime->setText(QStringLiteral("x"));
        QVERIFY(!program->messages.boxes.isEmpty());
        QVERIFY(main->lblHotkeysPaused->isHidden());
        QVERIFY(!HotkeyDispatcher::acquire()->isPaused());
    }

    // The nudges show the corrected count at once, and the ticks keep their
    // second: only the count moves.
    void nudges()
    {
        const std::shared_ptr<HotkeyDispatcher> hotkeys = HotkeyDispatcher::acquire();
        hotkeys->activate(HotkeyAction::NudgeLater); // stopped: nothing
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("12"));

        hotkeys->activate(HotkeyAction::Start);
        clock.advance(1000ms); // 11
        clock.advance(400ms);
        hotkeys->activate(HotkeyAction::NudgeLater);
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("12"));
        hotkeys->activate(HotkeyAction::NudgeEarlier);
        hotkeys->activate(HotkeyAction::NudgeEarlier);
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("10"));
        QCOMPARE(program->sound.playedNames(), QStringList{"Warning.wav"});
        clock.advance(599ms);
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("10"));
        clock.advance(1ms); // the tick of the second started at Start
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("9"));
        QVERIFY(main->SpawnTimer->isEnabled());
    }

private:
    std::unique_ptr<ProgramFixture> program;
    frmMain *main = nullptr;
    FakeClock clock;
};

QTEST_MAIN(TestHotkeyPause)
#include "tst_hotkeypause.moc"
