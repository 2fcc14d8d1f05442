// The four hotkeys of the main window, their signal emitted directly: Start,
// Stop and Reset act as their buttons, and the team key switches the team,
// announces it, loads the new enemy's default and restarts the countdown.
#include "app/application.h"
#include "messagetexts.h"
#include "platform/deadlinetimer.h"
#include "programfixture.h"
#include "windows/frmmain.h"
#include "windows/frmoptionsmenu.h"
#include "windows/vbhotkey.h"
#include "windowscript.h"

#include <QtTest>

using namespace std::chrono_literals;
using namespace MessageTexts;

class TestTeamSwitch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void init()
    {
        program = std::make_unique<ProgramFixture>();
        // Each message is noted with whether the countdown ran while it was
        // open, which tells the steps of the team switch apart.
        program->messages.onShow = [this](const FakeMessageBoxes::Box &box) {
            trace.append(box.text + (main->SpawnTimer->isEnabled() ? QStringLiteral(" [running]")
                                                                   : QStringLiteral(" [stopped]")));
        };
        trace.clear();
        script = std::make_unique<WindowScript>(program->windows);
        main = script->main();
    }

    void cleanup()
    {
        script.reset();
        program.reset();
    }

    void hotkeysComeWithTheWindow()
    {
        // Loaded by reference, never shown: the keys are there all the same,
        // and the controls of the actions that have no key until the user
        // binds one.
        QVERIFY(!main->isVisible());
        const QList<std::pair<QString, int>> expected{
            {"VBHotKeyStart", 45},      {"VBHotKeyStop", 33}, {"VBHotKeyReset", 36},
            {"VBHotKeyTeam", 111},      {"VBHotKeyOnOff", 0}, {"VBHotKeyNudgeLater", 0},
            {"VBHotKeyNudgeEarlier", 0}, {"VBHotKeyOverlay", 0}};
        for (const auto &[name, vkey] : expected) {
            const auto *control = main->findChild<VBHotKey *>(name);
            QVERIFY2(control, qPrintable(name));
            QCOMPARE(control->vkey(), vkey);
            QVERIFY(!control->winkey());
        }
        QCOMPARE(main->findChildren<VBHotKey *>().size(), expected.size());
    }

    // Start, Stop and Reset hotkeys do what their buttons do, messages included.
    void plainHotkeys_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("hotkey");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("Start without a team") << ""
                                              << "VBHotKeyStart"
                                              << "" << false << QStringList{NoTeam + " [stopped]"};
        QTest::newRow("Start with a team") << "allies"
                                           << "VBHotKeyStart"
                                           << "30" << true << QStringList{};
        QTest::newRow("Start while running reloads") << "axis start tick tick"
                                                     << "VBHotKeyStart"
                                                     << "25" << true << QStringList{};
        QTest::newRow("Stop keeps the seconds") << "allies start tick"
                                                << "VBHotKeyStop"
                                                << "29" << false << QStringList{};
        QTest::newRow("Reset while running") << "allies start tick tick"
                                             << "VBHotKeyReset"
                                             << "30" << true << QStringList{};
        QTest::newRow("Reset while stopped") << "allies start tick stop"
                                             << "VBHotKeyReset"
                                             << "30" << false << QStringList{};
    }

    void plainHotkeys()
    {
        QFETCH(QString, setup);
        QFETCH(QString, hotkey);
        QVERIFY(script->run(setup));
        Q_EMIT main->findChild<VBHotKey *>(hotkey)->HotkeyPressed();
        QTEST(main->lblShowEnemySpawn->text(), "label");
        QFETCH(bool, running);
        QCOMPARE(main->SpawnTimer->isEnabled(), running);
        QCOMPARE(main->txtNewSpawnTime->isEnabled(), !running);
        QCOMPARE(main->optionsMenuEnabled(), !running);
        QTEST(trace, "messages");
    }

    // setup       steps before the first press (allies, axis, start, stop, tick)
    // defaults    the stored Allies and Axis defaults
    // boxes       the spawn time box after each press of the team key
    // label       the countdown label after the last press, and after one more
    //             second
    // trace       every message, in order, noted with the countdown's state
    void teamSwitch_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("defaults");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("sounds");
        QTest::addColumn<QString>("team");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("labelAfterTick");
        QTest::addColumn<QStringList>("trace");

        const QStringList standard{"25", "30"};
        QTest::newRow("no team: Allies")
            << "" << standard << QStringList{"30"} << QStringList{"AlliesTeam.wav"} << "Allies"
            << "30"
            << "29" << QStringList{};
        QTest::newRow("Allies running: Axis, from the full period")
            << "allies start tick tick" << standard << QStringList{"25"}
            << QStringList{"AxisTeam.wav"} << "Axis"
            << "25"
            << "24" << QStringList{};
        QTest::newRow("Axis stopped: Allies, started")
            << "axis start tick stop" << standard << QStringList{"30"}
            << QStringList{"AlliesTeam.wav"} << "Allies"
            << "30"
            << "29" << QStringList{};
        QTest::newRow("pressed twice") << "allies start" << standard << QStringList{"25", "30"}
                                       << QStringList{"AxisTeam.wav", "AlliesTeam.wav"} << "Allies"
                                       << "30"
                                       << "29" << QStringList{};
        QTest::newRow("three presses from no team, other defaults")
            << "" << QStringList{"15", "40"} << QStringList{"40", "15", "40"}
            << QStringList{"AlliesTeam.wav", "AxisTeam.wav", "AlliesTeam.wav"} << "Allies"
            << "40"
            << "39" << QStringList{};
        // The box already holds the new enemy's default: only Start reloads the
        // label.
        QTest::newRow("equal defaults")
            << "allies start tick tick tick" << QStringList{"20", "20"} << QStringList{"20"}
            << QStringList{"AxisTeam.wav"} << "Axis"
            << "20"
            << "19" << QStringList{};
        // The box refuses and clears the default while the team is selected,
        // again when the default is offered once more after Stop; Start runs
        // with the empty box and the next second stops the countdown.
        QTest::newRow("new enemy's default not numeric")
            << "axis start" << QStringList{"25", "ab"} << QStringList{""}
            << QStringList{"AlliesTeam.wav"} << "Allies"
            << ""
            << ""
            << QStringList{OnlyNumbers + " [running]", OnlyNumbers + " [running]",
                           OnlyNumbers + " [stopped]", OnlyNumbers + " [stopped]",
                           NoTime + " [stopped]"};
        QTest::newRow("new enemy's default 0")
            << "" << QStringList{"25", "0"} << QStringList{"0"} << QStringList{"AlliesTeam.wav"}
            << "Allies"
            << "0"
            << "-1" << QStringList{UnderOneSecond + " [stopped]"};
    }

    void teamSwitch()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, defaults);
        QFETCH(QStringList, boxes);
        QFETCH(QString, team);
        storeDefaults({{"Alliesspw", defaults[0]}, {"Axisspw", defaults[1]}});
        QVERIFY(script->run(setup));
        program->sound.played.clear();

        for (qsizetype press = 0; press < boxes.size(); ++press) {
            Q_EMIT main->VBHotKeyTeam->HotkeyPressed();
            QCOMPARE(main->txtNewSpawnTime->text(), boxes[press]);
            // The countdown runs after every press, the input locked.
            QVERIFY(main->SpawnTimer->isEnabled());
            QVERIFY(!main->txtNewSpawnTime->isEnabled());
            QVERIFY(!main->optionsMenuEnabled());
        }
        QStringList names;
        for (const QString &path : std::as_const(program->sound.played))
            names.append(QFileInfo(path).fileName());
        QTEST(names, "sounds");
        QCOMPARE(main->optAlliesTeam->isChecked(), team == u"Allies");
        QCOMPARE(main->optAxisTeam->isChecked(), team == u"Axis");
        QTEST(main->lblShowEnemySpawn->text(), "label");

        QVERIFY(script->run(QStringLiteral("tick")));
        QTEST(main->lblShowEnemySpawn->text(), "labelAfterTick");
        QTEST(trace, "trace");
        QFETCH(QString, labelAfterTick);
        QCOMPARE(main->SpawnTimer->isEnabled(), !labelAfterTick.isEmpty());
    }

    void announcementIsAFileOfTheProgramFolder()
    {
        Q_EMIT main->VBHotKeyTeam->HotkeyPressed();
        QCOMPARE(program->sound.played,
                 QStringList{QCoreApplication::applicationDirPath() + "/AlliesTeam.wav"});
    }

    // The announcement comes first, before the team changes.
    void announcementBeforeTheTeamChoice()
    {
        storeDefaults({{"Axisspw", "x"}});
        qsizetype soundsAtFirstMessage = -1;
        program->messages.onShow = [&](const FakeMessageBoxes::Box &) {
            if (soundsAtFirstMessage < 0)
                soundsAtFirstMessage = program->sound.played.size();
        };
        Q_EMIT main->VBHotKeyTeam->HotkeyPressed();
        QCOMPARE(soundsAtFirstMessage, 1);
    }

private:
    // The main window read the store when it loaded; the options window reads
    // it again when it loads, and publishes what it shows.
    void storeDefaults(const QMap<QString, QString> &defaults)
    {
        program->settings.store(defaults);
        form<frmOptionsmenu>();
    }

    std::unique_ptr<ProgramFixture> program;
    std::unique_ptr<WindowScript> script;
    frmMain *main = nullptr;
    QStringList trace;
};

QTEST_MAIN(TestTeamSwitch)
#include "tst_teamswitch.moc"
