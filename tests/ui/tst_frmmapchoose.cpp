/*
 * Tests the map chooser together with the two windows it acts on. A preset text put into its combo
 * box fills the two spawn defaults of the options window, which are stored, and hands the enemy's
 * value to the spawn time box of the main window when a team is chosen. run() performs the pick,
 * typing or assignment; the tests then compare windows, settings writes and messages. form<T>()
 * loads a window hidden if need be, while isLoaded<T>() only asks, so a check that a window is not
 * loaded has to come before form<T>() is called for it.
 */
#include "app/application.h"
#include "artwork/artwork.h"
#include "countdown/numerictext.h"
#include "presets/presets.h"
#include "programfixture.h"
#include "renders.h"
#include "settings/settingsstore.h"
#include "windows/frmmain.h"
#include "windows/frmmapchoose.h"
#include "windows/frmoptionsmenu.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

using Writes = QList<std::pair<QString, QString>>;

// The tests share nothing but the fixture, which is new for each row. Pointers to windows are
// fetched inside each test, because closing the chooser unloads it and a kept pointer would then
// be stale.
class TestFrmMapchoose : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void init()
    {
        // No window is loaded here. Several tests depend on that, since they check which windows a
        // pick loads and which settings that load writes.
        program = std::make_unique<ProgramFixture>();
    }

    void cleanup()
    {
        program.reset();
    }

    void designValues()
    {
        // The form's values are tested by tst_designvalues; these the window
        // sets itself.
        frmMapchoose *chooser = form<frmMapchoose>();
        QVERIFY(!(chooser->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(chooser->windowFlags() & Qt::WindowMinimizeButtonHint);
        // Images of different formats compare as unequal in Qt, so both are brought to RGB32
        // first. That also takes the alpha channel out of the comparison.
        QCOMPARE(chooser->Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                 programIcon().convertToFormat(QImage::Format_RGB32));
        QCOMPARE(chooser->cbbChooseMap->currentText(), QString());
        QVERIFY(!chooser->isVisible());
    }

    // Each list, added in its own order, is shown sorted without case.
    void listsAreShownSorted_data()
    {
        QTest::addColumn<QStringList>("modes");
        QTest::addColumn<QStringList>("shown");
        const QStringList standard{
            "Battery allies 20 axis 30 ",      "Caen allied 25 axis 15",
            "Et_beach allies 25 axis 35",      "Et_Ice allies 30 axis 30",
            "Fueldump allies 20 axis 30",      "Goldrush allies 20 axis 30",
            "Oasis allies 20 axis 30",         "Radar allies 20 axis 30",
            "Railgun allies 20 axis 20",       "Reactor_beta3 allies 25 axis 30",
            "Supply_depot2 allies 20 axis 30", "Tc_base allies 20 axis 30"};
        // With no mode to click, the row checks the list the window fills while loading.
        QTest::newRow("Standard, at load") << QStringList{} << standard;
        QTest::newRow("3 vs 3")
            << QStringList{"3vs3"}
            << QStringList{"Battery allies 20 axis 30", "Et_beach allies 25 axis 35",
                           "Et_Ice allies 30 axis 30",  "Goldrush allies 15 axis 20",
                           "Oasis allies 15 axis 20",   "Radar allies 20 axis 30",
                           "Railgun allies 20 axis 20", "Supply_depot2 allies 20 axis 30",
                           "Tc_base allies 20 axis 30"};
        QTest::newRow("6 vs 6") << QStringList{"6vs6"}
                                << QStringList{"Battery allies 20 axis 30",
                                               "Caen allied 30 axis 15",
                                               "Fueldump allies 20 axis 30",
                                               "Goldrush_tournament_edition allies 20 axis 30",
                                               "Oasis allies 20 axis 30",
                                               "Radar allies 20 axis 30",
                                               "Railgun allies 30 axis 20",
                                               "Reactor_beta3 allies 25 axis 30",
                                               "Supply_depot2 allies 20 axis 30",
                                               "Tc_base allies 20 axis 30"};
        // Passing through the other modes first shows that a list replaces the one before it, with
        // no entries left over and none doubled.
        QTest::newRow("Standard after the others")
            << QStringList{"6vs6", "3vs3", "standard"} << standard;
    }

    void listsAreShownSorted()
    {
        QFETCH(QStringList, modes);
        frmMapchoose *chooser = form<frmMapchoose>();
        for (const QString &mode : modes) {
            // A name other than 3vs3 and 6vs6 selects Standard, so a misspelt mode in a row would
            // not be reported here but would show up as a wrong list.
            QRadioButton *option = mode == u"3vs3"   ? chooser->opt3vs3
                                   : mode == u"6vs6" ? chooser->opt6vs6
                                                     : chooser->optStandard;
            option->click();
        }
        QTEST(items(chooser), "shown");
        // Filling a list applies no preset.
        QCOMPARE(chooser->cbbChooseMap->currentText(), QString());
        // Index -1 means that no item is selected, although the list is filled. The arrow key test
        // relies on this, as Down then goes to item 0.
        QCOMPARE(chooser->cbbChooseMap->currentIndex(), -1);
        // Asked with isLoaded(), because form<frmOptionsmenu>() would load the window and its load
        // would write settings.
        QVERIFY(!program->windows.isLoaded<frmOptionsmenu>());
        QVERIFY(program->settings.writes.isEmpty());
    }

    // Each row: choose a team (or not), put 12 into the spawn time box, then
    // pick, type or assign a preset text.
    //   pick:T  the user picks the item T from the list with the arrow keys
    //   type:T  the user types T into the text field
    //   set:T   the text is assigned, as the map rotation does
    void applyPreset_data()
    {
        // The allies and axis columns are the expected defaults, and spawnTime is the expected
        // text of both the box and the label in the main window. A chosen team receives the other
        // side's value; with "none" the 12 put in beforehand stays.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("team");
        QTest::addColumn<QString>("allies");
        QTest::addColumn<QString>("axis");
        QTest::addColumn<QString>("spawnTime");

        // Counted from 0, the fields are Battery, allies, 20, axis and 30. Fields 2 and 4 are the
        // defaults, and the blank at the end does not disturb them.
        QTest::newRow("Battery with its trailing blank") << "pick:Battery allies 20 axis 30 "
                                                         << "allies"
                                                         << "20"
                                                         << "30"
                                                         << "30";
        // The word in field 1 is not looked at: "allied" works as "allies" does. Axis is chosen,
        // so the Allies value, 25, goes to the spawn time box.
        QTest::newRow("Caen with allied") << "pick:Caen allied 25 axis 15"
                                          << "axis"
                                          << "25"
                                          << "15"
                                          << "25";
        QTest::newRow("Et_beach, Allies chosen") << "pick:Et_beach allies 25 axis 35"
                                                 << "allies"
                                                 << "25"
                                                 << "35"
                                                 << "35";
        QTest::newRow("Et_beach, Axis chosen") << "pick:Et_beach allies 25 axis 35"
                                               << "axis"
                                               << "25"
                                               << "35"
                                               << "25";
        QTest::newRow("Et_beach, no team") << "pick:Et_beach allies 25 axis 35"
                                           << "none"
                                           << "25"
                                           << "35"
                                           << "12";
        QTest::newRow("assigned text") << "set:Radar allies 20 axis 30"
                                       << "axis"
                                       << "20"
                                       << "30"
                                       << "20";
        // The words take the places of the numbers, whole.
        QTest::newRow("two blanks in a row") << "set:Oasis  allies 20 axis 30"
                                             << "none"
                                             << "allies"
                                             << "axis"
                                             << "12";
        // The text has five fields one key before its end, at "axis 2". The row fixes the values
        // after the last key, when Axis has to be 20.
        QTest::newRow("typed in full, no team") << "type:Oasis allies 15 axis 20"
                                                << "none"
                                                << "15"
                                                << "20"
                                                << "12";
    }

    void applyPreset()
    {
        QFETCH(QString, action);
        QFETCH(QString, team);
        QFETCH(QString, allies);
        QFETCH(QString, axis);
        // The chooser is shown because run() needs its list on the screen for a pick. The main
        // window is only loaded and stays hidden.
        program->windows.show<frmMapchoose>();
        frmMapchoose *chooser = form<frmMapchoose>();
        frmMain *main = form<frmMain>();
        if (team == u"allies")
            main->optAlliesTeam->click();
        else if (team == u"axis")
            main->optAxisTeam->click();
        // Set after the team is clicked, so that the 12 is what the box holds when the action
        // begins, whatever the click has put there.
        main->txtNewSpawnTime->setText(QStringLiteral("12"));

        run(chooser, action);

        frmOptionsmenu *options = form<frmOptionsmenu>();
        QCOMPARE(options->txtAlliesSpawndef->text(), allies);
        QCOMPARE(options->txtAxisSpawndef->text(), axis);
        // The boxes show what the options window holds, and onDisk() what has been stored. A
        // default that was only displayed would pass the checks above and fail here.
        QCOMPARE(program->settings.onDisk().value(QStringLiteral("Alliesspw")), allies);
        QCOMPARE(program->settings.onDisk().value(QStringLiteral("Axisspw")), axis);
        QTEST(main->txtNewSpawnTime->text(), "spawnTime");
        // While no countdown runs, the label follows the spawn time box, so both are compared with
        // the same column.
        QTEST(main->lblShowEnemySpawn->text(), "spawnTime");
        QVERIFY(program->messages.boxes.isEmpty());
    }

    // Each write of a pick is made once, in order: Allies, then Axis.
    void pickWritesEachDefaultOnce()
    {
        // The options window writes both defaults when it loads. Loading it first and clearing the
        // list afterwards leaves only the writes of the picks.
        form<frmOptionsmenu>();
        frmMapchoose *chooser = form<frmMapchoose>();
        program->settings.writes.clear();
        run(chooser, QStringLiteral("pick:Goldrush allies 20 axis 30"));
        // Axis already has its default of 30, and a value that does not change is not written, so
        // Allies is the only entry.
        QCOMPARE(program->settings.writes, (Writes{{"Alliesspw", "20"}}));
        run(chooser, QStringLiteral("pick:Et_beach allies 25 axis 35"));
        // The list was not cleared between the picks, so it begins with the write of the first
        // one. Now both values change, and both are written.
        QCOMPARE(program->settings.writes,
                 (Writes{{"Alliesspw", "20"}, {"Alliesspw", "25"}, {"Axisspw", "35"}}));
    }

    // A pick is one click, with the mouse in the open list or with an arrow
    // key on the closed box: the preset is applied once. An item whose Axis
    // period the main window refuses (Allies are chosen) shows each
    // application as the spawn time box's two messages.
    void aPickAppliesThePresetOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a click in the open list") << "click";
        QTest::newRow("Down on the closed box") << "key";
    }

    void aPickAppliesThePresetOnce()
    {
        QFETCH(QString, how);
        program->windows.show<frmMapchoose>();
        frmMapchoose *chooser = form<frmMapchoose>();
        form<frmMain>()->optAlliesTeam->click();
        // Loaded before, so that its load writes nothing during the pick.
        form<frmOptionsmenu>();
        // The x in field 4 is the Axis value, which goes to the main window because Allies are
        // chosen. It is not a number and is refused there, which makes each application visible.
        const QString item = QStringLiteral("Aqueduct allies 20 axis x");
        // Put in at index 0, so that Down, starting from no selection, lands on this item.
        chooser->cbbChooseMap->insertItem(0, item);
        program->messages.boxes.clear();
        program->settings.writes.clear();

        if (how == u"click") {
            run(chooser, QStringLiteral("pick:") + item);
        } else {
            QVERIFY(QTest::qWaitForWindowActive(chooser));
            QTest::keyClick(chooser->cbbChooseMap, Qt::Key_Down);
            QCOMPARE(chooser->cbbChooseMap->currentText(), item);
        }

        const QString numbers = QStringLiteral("Please, only use numbers from 1 to 99");
        // A second application would bring the count to four. The writes below could not show it,
        // because by then both defaults have their new values and unchanged ones are not written.
        QCOMPARE(program->messages.texts(), (QStringList{numbers, numbers}));
        QCOMPARE(program->settings.writes, (Writes{{"Alliesspw", "20"}, {"Axisspw", "x"}}));
        // The refused x is not left in the spawn time box, which ends up empty.
        QCOMPARE(form<frmMain>()->txtNewSpawnTime->text(), QString());
    }

    // A text of fewer than five fields changes nothing, from the first letter
    // typed to the last one deleted.
    void partialTextsChangeNothing()
    {
        // store() fills the settings without adding to writes, so the list is still empty when the
        // typing begins.
        program->settings.store({{"Alliesspw", "20"}, {"Axisspw", "35"}});
        program->windows.show<frmMapchoose>();
        frmMapchoose *chooser = form<frmMapchoose>();
        QTest::keyClicks(chooser->cbbChooseMap->lineEdit(), QStringLiteral("Oasis allies 2"));
        // "Oasis allies 2" has 14 characters, so the last key press empties the field. With three
        // fields at the most, no step of the way is a preset.
        for (int i = 0; i < 14; ++i)
            QTest::keyClick(chooser->cbbChooseMap->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(chooser->cbbChooseMap->currentText(), QString());
        QVERIFY(!program->windows.isLoaded<frmOptionsmenu>());
        QVERIFY(!program->windows.isLoaded<frmMain>());
        QVERIFY(program->settings.writes.isEmpty());
        QVERIFY(program->messages.boxes.isEmpty());
    }

    // Before the options or main window was ever loaded: both load hidden,
    // the options window from the store, and the preset replaces its values.
    void pickingLoadsTheOtherWindowsHidden()
    {
        // Axisspw is left out on purpose: the options window has to supply its own default, 30,
        // which appears in the expected writes.
        program->settings.store({{"Alliesspw", "21"}, {"Check2", "0"}});
        program->windows.show<frmMapchoose>();
        run(form<frmMapchoose>(), QStringLiteral("pick:Caen allied 25 axis 15"));

        QVERIFY(program->windows.isLoaded<frmOptionsmenu>() && program->windows.isLoaded<frmMain>());
        QVERIFY(!form<frmOptionsmenu>()->isVisible() && !form<frmMain>()->isVisible());
        // The first two writes come from loading the options window, 21 as stored and 30 as the
        // default; the last two are the preset. In the other order, the load would overwrite the
        // values just picked.
        QCOMPARE(
            program->settings.writes,
            (Writes{
                {"Alliesspw", "21"}, {"Axisspw", "30"}, {"Alliesspw", "25"}, {"Axisspw", "15"}}));
        QCOMPARE(program->settings.onDisk(),
                 (QMap<QString, QString>{{"Alliesspw", "25"}, {"Axisspw", "15"}, {"Check2", "0"}}));
        // Check2 was stored as 0 and is read from there. It is not among the writes, so a load
        // leaves it alone.
        QCOMPARE(form<frmOptionsmenu>()->Check2->value(), 0);
        // No team is chosen in a main window that has just been loaded, so neither 25 nor 15 is
        // handed to its box.
        QCOMPARE(form<frmMain>()->txtNewSpawnTime->text(), QString());
    }

    void pickingWhileTheOptionsWindowIsOpenShowsTheValues()
    {
        program->windows.show<frmOptionsmenu>();
        program->windows.show<frmMapchoose>();
        // The pick goes into the window that is already open, which stays visible and shows the
        // new value without being loaded again.
        run(form<frmMapchoose>(), QStringLiteral("pick:Goldrush allies 20 axis 30"));
        QVERIFY(form<frmOptionsmenu>()->isVisible());
        QCOMPARE(form<frmOptionsmenu>()->txtAlliesSpawndef->text(), QStringLiteral("20"));
    }

    void switchingModeKeepsTheDefaults()
    {
        program->windows.show<frmMapchoose>();
        frmMapchoose *chooser = form<frmMapchoose>();
        run(chooser, QStringLiteral("pick:Caen allied 25 axis 15"));
        program->settings.writes.clear();

        // Changing the mode empties the combo box. An empty text has fewer than five fields, so
        // the defaults of the last pick, 25 and 15, remain.
        chooser->opt3vs3->click();
        QCOMPARE(chooser->cbbChooseMap->currentText(), QString());
        QCOMPARE(items(chooser).size(), 9);
        QVERIFY(program->settings.writes.isEmpty());
        QCOMPARE(form<frmOptionsmenu>()->txtAlliesSpawndef->text(), QStringLiteral("25"));
        QCOMPARE(form<frmOptionsmenu>()->txtAxisSpawndef->text(), QStringLiteral("15"));
    }

    // "Ok" hides the chooser, which keeps its state; closing it unloads it,
    // and both show the main window. F8 brings the chooser back.
    void okAndClosing()
    {
        program->windows.show<frmMapchoose>();
        frmMapchoose *chooser = form<frmMapchoose>();
        chooser->opt6vs6->click();
        run(chooser, QStringLiteral("pick:Radar allies 20 axis 30"));
        // The pick has loaded the main window, but hidden. Its appearance below is therefore the
        // work of the Ok button.
        QVERIFY(!form<frmMain>()->isVisible());

        QTest::mouseClick(chooser->cmdOk, Qt::LeftButton);
        QVERIFY(!chooser->isVisible());
        // Still loaded, so the pointer stays good and F8 brings back the same window with its mode
        // and text.
        QVERIFY(program->windows.isLoaded<frmMapchoose>());
        QVERIFY(form<frmMain>()->isVisible());

        pressOnMain(Qt::Key_F8);
        QVERIFY(chooser->isVisible());
        QVERIFY(chooser->opt6vs6->isChecked());
        QCOMPARE(chooser->cbbChooseMap->currentText(), QStringLiteral("Radar allies 20 axis 30"));

        // Hidden again, so that the check after close() cannot pass on the visibility left from
        // before.
        form<frmMain>()->hide();
        // Closing unloads the window. The pointer must not be used after this until it is fetched
        // anew below.
        chooser->close();
        QVERIFY(!program->windows.isLoaded<frmMapchoose>());
        QVERIFY(form<frmMain>()->isVisible());

        pressOnMain(Qt::Key_F8);
        chooser = form<frmMapchoose>();
        // form<frmMapchoose>() on its own would load the chooser hidden, so being visible is what
        // proves that F8 opened it. The standard mode and the empty text show that it is a new
        // one.
        QVERIFY(chooser->isVisible());
        QVERIFY(chooser->optStandard->isChecked());
        QCOMPARE(chooser->cbbChooseMap->currentText(), QString());
        QCOMPARE(items(chooser).size(), 12);
    }

    // At start-up the chooser is the only window: closing it goes on to the
    // main window, not to the end of the program.
    void closingAtStartUpShowsTheMainWindow()
    {
        program->windows.show<frmMapchoose>();
        form<frmMapchoose>()->close();
        QVERIFY(!program->windows.hasEnded());
        QVERIFY(program->windows.isLoaded<frmMain>());
        QVERIFY(form<frmMain>()->isVisible());
    }

    void centredOnTheScreen()
    {
        program->windows.show<frmMapchoose>();
        frmMapchoose *chooser = form<frmMapchoose>();
        // The size of the frame around the window is known for certain only once the window is on
        // the screen, and the position is measured with the frame.
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        const QPoint offset =
            chooser->frameGeometry().center() - chooser->screen()->availableGeometry().center();
        // Centres are whole pixels, so an odd difference in size can cost a pixel in each
        // direction. The limit is on the sum of both offsets.
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("off by %1, %2").arg(offset.x()).arg(offset.y())));
    }

    void rendersToPng()
    {
        program->windows.show<frmMapchoose>();
        frmMapchoose *chooser = form<frmMapchoose>();
        run(chooser, QStringLiteral("pick:Goldrush allies 20 axis 30"));
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        QVERIFY(!saveRender(chooser, QStringLiteral("frmMapchoose")).isEmpty());
    }

    // Every text of the presets fuzz corpus (fuzz/corpus/presets: the first
    // line names the team, the rest is the text) put into the combo box as
    // the rotation puts it: a text of five fields or more gives the two
    // defaults fields 2 and 4, as far as the boxes take them, stores them and
    // hands the enemy's default to the spawn time box when a team is chosen;
    // a shorter text changes nothing.
    void presetTextsOfTheFuzzCorpus_data()
    {
        QTest::addColumn<QString>("team");
        QTest::addColumn<QString>("text");
        // The path of the corpus directory comes in as a macro that has to hold a string literal.
        const QDir corpus(QStringLiteral(VORLENT_PRESETS_CORPUS));
        const QFileInfoList files = corpus.entryInfoList(QDir::Files, QDir::Name);
        // A wrong path gives an empty list. Without this check the test would have no rows and
        // nothing would be tested.
        QVERIFY(!files.isEmpty());
        for (const QFileInfo &file : files) {
            QFile input(file.filePath());
            QVERIFY(input.open(QIODevice::ReadOnly));
            const QByteArray bytes = input.readAll();
            // Only the first line break divides team and text; later ones belong to the text. A
            // file without one has no team and is text as a whole, so no input is skipped.
            const qsizetype end = bytes.indexOf('\n');
            QTest::newRow(qPrintable(file.fileName()))
                << (end < 0 ? QString() : QString::fromUtf8(bytes.left(end)))
                << QString::fromUtf8(end < 0 ? bytes : bytes.mid(end + 1));
        }
    }

    void presetTextsOfTheFuzzCorpus()
    {
        QFETCH(QString, team);
        QFETCH(QString, text);
        frmMapchoose *chooser = form<frmMapchoose>();
        frmOptionsmenu *options = form<frmOptionsmenu>();
        frmMain *main = form<frmMain>();
        main->txtNewSpawnTime->setText(QStringLiteral("12"));
        if (team == u"allies")
            main->optAlliesTeam->click();
        else if (team == u"axis")
            main->optAxisTeam->click();
        // Taken after the team is clicked, because the click may change the spawn time box as
        // well. The comparisons below are with the state right before the text is set.
        const QString allies = options->txtAlliesSpawndef->text();
        const QString axis = options->txtAxisSpawndef->text();
        const QString spawnTime = main->txtNewSpawnTime->text();
        const QString countdown = main->lblShowEnemySpawn->text();
        // Loading the options window has written its defaults; those are not the doing of the
        // text.
        program->settings.writes.clear();

        chooser->cbbChooseMap->setEditText(text);
        QCOMPARE(chooser->cbbChooseMap->currentText(), text);
        // The expected values are taken from this split, so the test checks what is done with the
        // fields and not how the text is divided.
        const QStringList fields = presetFields(text);
        if (fields.size() < 5) {
            QVERIFY(program->messages.boxes.isEmpty());
            QCOMPARE(options->txtAlliesSpawndef->text(), allies);
            QCOMPARE(options->txtAxisSpawndef->text(), axis);
            QVERIFY(program->settings.writes.isEmpty());
            QCOMPARE(main->txtNewSpawnTime->text(), spawnTime);
            QCOMPARE(main->lblShowEnemySpawn->text(), countdown);
            return;
        }
        const QString newAllies = options->txtAlliesSpawndef->text();
        const QString newAxis = options->txtAxisSpawndef->text();
        // Whole: the boxes' two-character limit is one on typing.
        QCOMPARE(newAllies, fields[2]);
        QCOMPARE(newAxis, fields[4]);
        // Read back from the store, in addition to the boxes, so a default that was shown but not
        // stored is found.
        QCOMPARE(ReadSetting(SettingKeys::Alliesspw), newAllies);
        QCOMPARE(ReadSetting(SettingKeys::Axisspw), newAxis);
        if (team != u"allies" && team != u"axis") {
            // An empty or unknown team name leaves both options unclicked, and then the preset
            // must not reach the spawn time box.
            QCOMPARE(main->txtNewSpawnTime->text(), spawnTime);
        } else {
            // The enemy of Allies is Axis and the other way round: with "allies" and the values 25
            // and 35, the box gets 35. A value that is not numeric leaves it empty.
            const QString enemy = team == u"allies" ? newAxis : newAllies;
            QCOMPARE(main->txtNewSpawnTime->text(), isNumeric(enemy) ? enemy : QString());
        }
    }

private:
    // Performs one action of the form "kind:text" on the combo box. A failed check in here records
    // the failure and returns from run() only, so by default the calling test goes on.
    void run(frmMapchoose *chooser, const QString &action)
    {
        QComboBox *box = chooser->cbbChooseMap;
        // Takes all that follows the first colon, so colons within the text are kept.
        const QString text = action.section(u':', 1);
        if (action.startsWith(u"pick:")) {
            // A click on the item in the open list.
            const int index = box->findText(text);
            QVERIFY2(index >= 0, qPrintable(text));
            box->showPopup();
            QAbstractItemView *list = box->view();
            // The list opens in a window of its own, and the position of an item is reliable only
            // once that window is on the screen.
            QVERIFY(QTest::qWaitForWindowExposed(list->window()));
            const QPoint at = list->visualRect(box->model()->index(index, 0)).center();
            // visualRect() gives coordinates of the viewport, so the click has to go to the
            // viewport and not to the view.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            // The list may close a moment after the click. This lets events run until it has, so
            // that the caller finds the pick completed.
            QTRY_VERIFY(!list->isVisible());
        } else if (action.startsWith(u"type:")) {
            // The keys add to what is already in the field, so typing expects an empty one;
            // otherwise the comparison at the end fails.
            QTest::keyClicks(box->lineEdit(), text);
        } else if (action.startsWith(u"set:")) {
            box->setEditText(text);
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown action ") + action));
        }
        QCOMPARE(box->currentText(), text);
    }

    // Shows the main window and presses a key there. The window has to be active first, because a
    // shortcut is only served in the active window.
    void pressOnMain(Qt::Key key)
    {
        frmMain *main = form<frmMain>();
        program->windows.show<frmMain>();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTest::keySequence(main, QKeySequence(key));
    }

    // Returns the texts in the order in which the list shows them, so a comparison covers the
    // sorting as well as the contents.
    static QStringList items(frmMapchoose *chooser)
    {
        QStringList texts;
        for (int i = 0; i < chooser->cbbChooseMap->count(); ++i)
            texts.append(chooser->cbbChooseMap->itemText(i));
        return texts;
    }

    std::unique_ptr<ProgramFixture> program;
};

QTEST_MAIN(TestFrmMapchoose)
#include "tst_frmmapchoose.moc"
