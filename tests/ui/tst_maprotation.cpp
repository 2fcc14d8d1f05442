// The map rotation hotkey of the map chooser, its signal emitted directly:
// each press announces the next map of the selected mode, applies its preset
// and stores the next position of that mode.
#include "app/application.h"
#include "programfixture.h"
#include "settings/settingsstore.h"
#include "windows/frmmain.h"
#include "windows/frmmapchoose.h"
#include "windows/frmoptionsmenu.h"
#include "windows/vbhotkey.h"
#include "windowscript.h"

#include <QPointer>
#include <QtTest>

using Values = QMap<QString, QString>;
using Writes = QList<std::pair<QString, QString>>;

// Drives the map chooser through a fresh program fixture per test and checks what one hotkey press
// leaves behind: the sound played, the combo box text, the spawn periods and the stored position.
// Table rows spell their actions as words such as "6vs6 press", which the script maps to clicks on
// the chooser's options or to press(). The stored keys are ccheck for Standard, scheck for 3 vs 3
// and tcheck for 6 vs 6; each holds the 1-based position of the map that the next press announces.
// Settings a row needs must be stored before the chooser is loaded.
class TestMapRotation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }
    // Qt Test runs this before each test function and again before each data row, so no position,
    // sound or loaded window carries over between rows.
    void init()
    {
        program = std::make_unique<ProgramFixture>();
        // The chooser's modes and its rotation hotkey, its signal emitted.
        script = std::make_unique<WindowScript>(program->windows);
        script->define(QStringLiteral("press"), [this](const QString &) { press(); });
        script->define(QStringLiteral("6vs6"),
                       [](const QString &) { form<frmMapchoose>()->opt6vs6->click(); });
        script->define(QStringLiteral("3vs3"),
                       [](const QString &) { form<frmMapchoose>()->opt3vs3->click(); });
        script->define(QStringLiteral("standard"),
                       [](const QString &) { form<frmMapchoose>()->optStandard->click(); });
    }

    void cleanup()
    {
        // The script was built on program->windows, so it goes before the fixture that owns them.
        script.reset();
        program.reset();
    }

    void hotkeyLivesAndDiesWithTheChooser()
    {
        frmMapchoose *chooser = form<frmMapchoose>();
        // The QPointer turns null when the hotkey object is deleted, so it can be held across the
        // unload. The signal is later emitted through it and not through press(), which would ask
        // form() for a chooser again.
        QPointer<VBHotKey> control = chooser->findChild<VBHotKey *>("HKMapSwitch");
        QVERIFY(control);
        QCOMPARE(control->vkey(), 106);
        QVERIFY(!control->winkey());

        program->windows.unload<frmMapchoose>();
        // Gone at once, even before the window is destroyed.
        Q_EMIT control->HotkeyPressed();
        QVERIFY(program->sound.played.isEmpty());
        // With nothing stored, a Standard press that still got through would write position 2.
        QVERIFY(!program->settings.writes.contains({"ccheck", "2"}));
        // Deferred deletions wait for an event loop, which does not run inside this function;
        // delivering them by hand lets the next check see the object gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!control);

        // The next show loads a new chooser with a new hotkey.
        program->windows.show<frmMapchoose>();
        press();
        QCOMPARE(program->sound.playedNames(), QStringList{"Battery.wav"});
    }

    // Each mode's rotation visits the maps in the order in which the chooser's
    // sorted list shows them, with the list's periods, and starts again after
    // the last.
    void fullRound_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("sounds");

        QTest::newRow("Standard") << "standard"
                                  << "ccheck"
                                  << QStringList{
                                         "Battery.wav",       "Caen.wav",           "Et_beach.wav",
                                         "Et_ice.wav",        "Fueldump.wav",       "Goldrush.wav",
                                         "Oasis.wav",         "Radar.wav",          "Railgun.wav",
                                         "Reactor_beta3.wav", "Supply_depot_2.wav", "Tc_base.wav"};
        QTest::newRow("3 vs 3") << "3vs3"
                                << "scheck"
                                << QStringList{"Battery.wav",  "Et_beach.wav",       "Et_ice.wav",
                                               "Goldrush.wav", "Oasis.wav",          "Radar.wav",
                                               "Railgun.wav",  "Supply_depot_2.wav", "Tc_base.wav"};
        QTest::newRow("6 vs 6") << "6vs6"
                                << "tcheck"
                                << QStringList{"Battery.wav",        "Caen.wav",
                                               "Fueldump.wav",       "Goldrush_tournament.wav",
                                               "Oasis.wav",          "Radar.wav",
                                               "Railgun.wav",        "Reactor_beta3.wav",
                                               "Supply_depot_2.wav", "Tc_base.wav"};
    }

    void fullRound()
    {
        QFETCH(QString, mode);
        QFETCH(QString, key);
        QFETCH(QStringList, sounds);
        frmMapchoose *chooser = form<frmMapchoose>();
        // The mode is selected before the list is read, because the list's entries depend on it.
        QVERIFY(script->run(mode));
        const QStringList shown = items(chooser);
        // Stops the test here on a mismatch, so the loop below covers exactly the expected sounds.
        QCOMPARE(shown.size(), sounds.size());
        frmOptionsmenu *options = form<frmOptionsmenu>();

        for (qsizetype i = 0; i < shown.size(); ++i) {
            press();
            // Only the Standard list's Battery has a trailing blank.
            QCOMPARE(chooser->cbbChooseMap->currentText(), shown[i].trimmed());
            // "Battery allies 20 axis 30" splits into five fields, with the Allies period at index
            // 2 and the Axis period at index 4. A trailing blank merely adds an empty field at the
            // end.
            const QStringList fields = shown[i].split(u' ');
            QCOMPARE(options->txtAlliesSpawndef->text(), fields[2]);
            QCOMPARE(options->txtAxisSpawndef->text(), fields[4]);
            // The position stored after map i (0-based) is i + 2, since positions count from 1.
            // With the 12 Standard maps, i = 0 stores 2, and i = 11 gives 13, which is past the
            // end, so 1 is stored.
            QCOMPARE(program->settings.onDisk().value(key),
                     QString::number(i + 2 > shown.size() ? 1 : i + 2));
        }
        QCOMPARE(program->sound.playedNames(), sounds);

        // One press beyond the full round: the stored 1 must lead back to the first map and store
        // 2 again.
        press();
        QCOMPARE(program->sound.playedNames().last(), QStringLiteral("Battery.wav"));
        QCOMPARE(program->settings.onDisk().value(key), QStringLiteral("2"));
    }

    // stored   the settings before the first step
    // steps    6vs6, 3vs3, standard (select the mode), press
    // sounds   every announcement
    // text     the combo box's text at the end
    // disk     the whole section "Settings" of the file at the end
    void rotation_data()
    {
        QTest::addColumn<Values>("stored");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("sounds");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Values>("disk");

        const QString battery = QStringLiteral("Battery allies 20 axis 30");
        const QString tcBase = QStringLiteral("Tc_base allies 20 axis 30");
        // The two periods that a preset of 20 and 30 leaves on disk, shared by the rows that end
        // on such a map.
        const Values defaults2030{{"Alliesspw", "20"}, {"Axisspw", "30"}};
        // Takes its first map by value, so the shared defaults stay unchanged; for a key in both
        // maps the value from the second one wins.
        const auto with = [](Values values, const Values &more) {
            values.insert(more);
            return values;
        };

        QTest::newRow("first press ever, Standard")
            << Values{} << "press" << QStringList{"Battery.wav"} << battery
            << with(defaults2030, {{"ccheck", "2"}});
        // The 6 vs 6 list has ten maps, so position 10 is Tc_base and the next position wraps to
        // 1.
        QTest::newRow("6 vs 6 at its last map")
            << Values{{"tcheck", "10"}} << "6vs6 press" << QStringList{"Tc_base.wav"} << tcBase
            << with(defaults2030, {{"tcheck", "1"}});
        QTest::newRow("3 vs 3 at its last map")
            << Values{{"scheck", "9"}} << "3vs3 press" << QStringList{"Tc_base.wav"} << tcBase
            << with(defaults2030, {{"scheck", "1"}});
        // The second 6vs6 press continues at 2 (Caen) although Standard was pressed in between, so
        // tcheck ends at 3 while the other two modes end at 2. The last press is Battery, hence
        // its periods on disk.
        QTest::newRow("each mode keeps its own position")
            << Values{} << "6vs6 press standard press 6vs6 press 3vs3 press"
            << QStringList{"Battery.wav", "Battery.wav", "Caen.wav", "Battery.wav"} << battery
            << with(defaults2030, {{"tcheck", "3"}, {"ccheck", "2"}, {"scheck", "2"}});
        // Position 0 names no map: nothing is announced, the text stays empty and no periods are
        // written, but the position still moves on to 1.
        QTest::newRow("stored 0: silent, then the first map")
            << Values{{"tcheck", "0"}} << "6vs6 press" << QStringList{} << ""
            << Values{{"tcheck", "1"}};
        QTest::newRow("stored 0, pressed twice")
            << Values{{"tcheck", "0"}} << "6vs6 press press" << QStringList{"Battery.wav"}
            << battery << with(defaults2030, {{"tcheck", "2"}});
        // Two presses go from -5 to -4 to -3, both silent.
        QTest::newRow("negative climbs by one") << Values{{"scheck", "-5"}} << "3vs3 press press"
                                                << QStringList{} << "" << Values{{"scheck", "-3"}};
        // Position 15 is past the 12 Standard maps. The wrap to 1 happens after the last map
        // itself, not from beyond it, so the position goes on to 16.
        QTest::newRow("stored 15 in Standard grows")
            << Values{{"ccheck", "15"}} << "press" << QStringList{} << ""
            << Values{{"ccheck", "16"}};
        // 32767 is the largest signed 16-bit value, so it cannot be counted up; the position
        // restarts at 1, and this press is still silent.
        QTest::newRow("32767 starts again at 1") << Values{{"ccheck", "32767"}} << "press"
                                                 << QStringList{} << "" << Values{{"ccheck", "1"}};
        QTest::newRow("32767, then the first map")
            << Values{{"ccheck", "32767"}} << "press press" << QStringList{"Battery.wav"} << battery
            << with(defaults2030, {{"ccheck", "2"}});
        QTest::newRow("not a number in the selected mode counts as 1")
            << Values{{"ccheck", "abc"}} << "press" << QStringList{"Battery.wav"} << battery
            << with(defaults2030, {{"ccheck", "2"}});
        QTest::newRow("beyond 16 bits in the selected mode counts as 1")
            << Values{{"tcheck", "40000"}} << "6vs6 press" << QStringList{"Battery.wav"} << battery
            << with(defaults2030, {{"tcheck", "2"}});
        QTest::newRow("empty text in the selected mode counts as 1")
            << Values{{"ccheck", ""}} << "press" << QStringList{"Battery.wav"} << battery
            << with(defaults2030, {{"ccheck", "2"}});
        // Only the selected mode's key is read as a number and rewritten: position 5 in Standard
        // is Fueldump and becomes 6, while the unusable texts of the other two modes survive as
        // they were.
        QTest::newRow("not a number in another mode is left alone")
            << Values{{"tcheck", "abc"}, {"scheck", "-40000"}, {"ccheck", "5"}} << "press"
            << QStringList{"Fueldump.wav"} << "Fueldump allies 20 axis 30"
            << with(defaults2030, {{"tcheck", "abc"}, {"scheck", "-40000"}, {"ccheck", "6"}});
        // 2.5 rounds to 2, the even neighbour, so Caen is announced and 3 is stored. Its list text
        // says "allied" where others say "allies"; the periods still stand in the same places.
        QTest::newRow("a fraction is rounded half to even")
            << Values{{"ccheck", "2.5"}} << "press" << QStringList{"Caen.wav"}
            << "Caen allied 25 axis 15"
            << Values{{"Alliesspw", "25"}, {"Axisspw", "15"}, {"ccheck", "3"}};
        QTest::newRow("blanks around the number")
            << Values{{"scheck", " 4 "}} << "3vs3 press" << QStringList{"Goldrush.wav"}
            << "Goldrush allies 15 axis 20"
            << Values{{"Alliesspw", "15"}, {"Axisspw", "20"}, {"scheck", "5"}};
    }

    void rotation()
    {
        QFETCH(Values, stored);
        QFETCH(QString, steps);
        // Stored before the chooser is loaded, so both its loading and the presses see the row's
        // settings.
        program->settings.store(stored);
        frmMapchoose *chooser = form<frmMapchoose>();
        QVERIFY(script->run(steps));
        QTEST(program->sound.playedNames(), "sounds");
        QTEST(chooser->cbbChooseMap->currentText(), "text");
        // Compares the whole section, so a key written unexpectedly fails the row just as a wrong
        // value does.
        QTEST(program->settings.onDisk(), "disk");
        // Unreadable positions must be handled without a message box.
        QVERIFY(program->messages.boxes.isEmpty());
    }

    // Sound first, then the preset with its writes, then the position.
    void orderOfAPress()
    {
        QStringList writes;
        // The observer notes how many sounds had been played at the moment of each write, which
        // turns the order of sound and writes into comparable text.
        setSettingsWriteObserver([&](const QString &key, const QString &text) {
            writes.append(QStringLiteral("%1=%2 after %3 sound(s)")
                              .arg(key, text)
                              .arg(program->sound.played.size()));
        });
        press();
        // The observer refers to the local list, so it is removed before the comparison, which may
        // return early.
        setSettingsWriteObserver({});
        QCOMPARE(writes,
                 (QStringList{"Alliesspw=25 after 1 sound(s)", // the options window loads
                              "Axisspw=30 after 1 sound(s)",
                              "Alliesspw=20 after 1 sound(s)", // the preset; 30 is no change
                              "ccheck=2 after 1 sound(s)"}));
    }

    // The text that the press assigns is already shown: no change, so no
    // preset is applied; the announcement and the position go on.
    void sameTextAppliesNothing()
    {
        frmMain *main = form<frmMain>();
        main->optAlliesTeam->click();
        frmMapchoose *chooser = form<frmMapchoose>();
        chooser->cbbChooseMap->setEditText(QStringLiteral("Battery allies 20 axis 30"));
        // 12 is a marker: a preset applied for the Allies player would replace it with Battery's
        // Axis period, 30. It is set after the combo box text, so that edit cannot overwrite it.
        main->txtNewSpawnTime->setText(QStringLiteral("12"));
        // Drops the writes caused by the preparation, leaving those of the press alone to compare.
        program->settings.writes.clear();

        press();
        QCOMPARE(program->sound.playedNames(), QStringList{"Battery.wav"});
        QCOMPARE(program->settings.writes, (Writes{{"ccheck", "2"}}));
        QCOMPARE(main->txtNewSpawnTime->text(), QStringLiteral("12"));
    }

    // The preset reaches the main window's spawn time box for the chosen team,
    // loading the main window hidden when it was not loaded yet.
    void presetReachesTheMainWindow_data()
    {
        QTest::addColumn<QString>("team");
        QTest::addColumn<QString>("box");
        QTest::newRow("Allies: the Axis period") << "allies"
                                                 << "35";
        QTest::newRow("Axis: the Allies period") << "axis"
                                                 << "25";
        // Without a team neither period can be picked as the enemy's, so the box stays empty while
        // the periods are still stored.
        QTest::newRow("no team: the box is left alone") << ""
                                                        << "";
        QTest::newRow("main window never loaded") << "unloaded"
                                                  << "";
    }

    void presetReachesTheMainWindow()
    {
        QFETCH(QString, team);
        // Position 2 in 3 vs 3 is Et_beach, with 25 for the Allies and 35 for the Axis.
        program->settings.store({{"scheck", "2"}});
        if (team == u"allies")
            form<frmMain>()->optAlliesTeam->click();
        else if (team == u"axis")
            form<frmMain>()->optAxisTeam->click();
        else if (team.isEmpty())
            form<frmMain>();
        // "unloaded" matches none of the branches above; this confirms that the main window really
        // is absent before the press.
        QCOMPARE(program->windows.isLoaded<frmMain>(), team != u"unloaded");
        QVERIFY(script->run(QStringLiteral("3vs3 press")));

        QCOMPARE(program->sound.playedNames(), QStringList{"Et_beach.wav"});
        frmMain *main = program->windows.loadedWindow<frmMain>();
        // In the "unloaded" row this shows that the press itself loaded the window.
        QVERIFY(main);
        QVERIFY(!main->isVisible());
        QVERIFY(!program->windows.loadedWindow<frmOptionsmenu>()->isVisible());
        QTEST(main->txtNewSpawnTime->text(), "box");
        QFETCH(QString, box);
        // The countdown label is compared in the rows with a team, where it must show the same
        // period as the box.
        if (!box.isEmpty())
            QCOMPARE(main->lblShowEnemySpawn->text(), box);
        // Both periods and the next position are stored in every row, whichever team is chosen.
        QCOMPARE(program->settings.onDisk(),
                 (Values{{"Alliesspw", "25"}, {"Axisspw", "35"}, {"scheck", "3"}}));
    }

private:
    // Fetches the chooser at each call, so it also works as the first step of a test and after an
    // unload, when an older pointer would be stale.
    void press() { Q_EMIT form<frmMapchoose>()->HKMapSwitch->HotkeyPressed(); }

    static QStringList items(frmMapchoose *chooser)
    {
        QStringList texts;
        for (int i = 0; i < chooser->cbbChooseMap->count(); ++i)
            texts.append(chooser->cbbChooseMap->itemText(i));
        return texts;
    }

    std::unique_ptr<ProgramFixture> program;
    // Declared after the fixture, so it is also destroyed before it if cleanup() has not already
    // reset both.
    std::unique_ptr<WindowScript> script;
};

QTEST_MAIN(TestMapRotation)
#include "tst_maprotation.moc"
