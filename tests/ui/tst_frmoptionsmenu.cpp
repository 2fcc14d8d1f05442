/*
 * Drives the options window through its own controls and checks what it shows, what it writes to
 * the settings store and what it changes in the main window. Each test gets a fresh ProgramFixture
 * from init(), fills its store, and only then loads a window with form(), because loading is when
 * the stored values are read. The fixture records writes in order, so tests clear that record
 * after loading to see only what the user's action wrote. The countdown tests step a fake clock
 * instead of waiting.
 */
#include "app/application.h"
#include "fakeclock.h"
#include "platform/deadlinetimer.h"
#include "programfixture.h"
#include "renders.h"
#include "settings/settingsstore.h"
#include "windows/frmmain.h"
#include "windows/frmoptionsmenu.h"

#include <QtTest>

using namespace std::chrono_literals;
using Writes = QList<std::pair<QString, QString>>;
using Stored = QMap<QString, QString>;
using Values = QList<int>;

namespace {

// "Check1=1" and the like, in order; "Alliesspw=" is the empty text.
Writes writes(const QStringList &pairs)
{
    Writes result;
    // Only the first "=" splits: section 0 is the key and everything from section 1 on is the
    // value, so a value may itself hold "=". The order of the pairs counts, since the recorded
    // writes are compared as a list.
    for (const QString &pair : pairs)
        result.append({pair.section(u'=', 0, 0), pair.section(u'=', 1)});
    return result;
}

} // namespace

class TestFrmOptionsmenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first fixture exists; qApp is already there because QTEST_MAIN creates
    // the application.
    void initTestCase() { setUpApplication(*qApp); }

    void init() { program = std::make_unique<ProgramFixture>(); }

    // Destroys the fixture before the next init() builds one. Assigning a new fixture over the old
    // would construct the second while the first was still alive.
    void cleanup() { program.reset(); }

    void designValues()
    {
        // The form's values are tested by tst_designvalues; the border is
        // the window's own.
        frmOptionsmenu *options = form<frmOptionsmenu>();
        QVERIFY(!(options->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(options->windowFlags() & Qt::WindowMinimizeButtonHint);
    }

    // The load handler: what it shows and what it writes back.
    void load_data()
    {
        QTest::addColumn<Stored>("stored");
        // One number per box, Check1 to Check5: 0 unchecked, 1 checked, 2 grayed.
        QTest::addColumn<Values>("checks");
        QTest::addColumn<QString>("allies");
        QTest::addColumn<QString>("axis");
        QTest::addColumn<Writes>("written");

        // Loading writes both spawn texts back even when nothing was stored, so the defaults 25
        // and 30 reach the store without a click.
        const Writes both = writes({"Alliesspw=25", "Axisspw=30"});
        QTest::newRow("a user with no settings") << Stored{} << Values{1, 1, 1, 1, 1} << "25"
                                                 << "30" << both;
        QTest::newRow("stored values")
            << Stored{{"Check1", "0"}, {"Check4", "0"}, {"Alliesspw", "20"}, {"Axisspw", "35"}}
            << Values{0, 1, 1, 0, 1} << "20"
            << "35" << writes({"Alliesspw=20", "Axisspw=35"});
        // An empty text counts as a stored value. Only a missing key gives the default 25.
        QTest::newRow("empty Allies default stays empty, unwritten")
            << Stored{{"Alliesspw", ""}} << Values{1, 1, 1, 1, 1} << ""
            << "30" << writes({"Axisspw=30"});
        QTest::newRow("grayed Check3") << Stored{{"Check3", "2"}} << Values{1, 1, 2, 1, 1} << "25"
                                       << "30" << both;
        // "0.5" gives 0 and "2.5" gives 2. Rounding halves up would give 1 and 3, and 3 is outside
        // the range 0 to 2. Check5 has no key and takes its default 1.
        QTest::newRow("check keys by text-to-integer")
            << Stored{{"Check1", " 0 "}, {"Check2", "0.5"}, {"Check3", "2.5"}, {"Check4", "+1"}}
            << Values{0, 0, 2, 1, 1} << "25"
            << "30" << both;
        // Text that is no number, empty text and numbers outside 0 to 2 all fall back to 1, the
        // default of each box.
        QTest::newRow("bad check keys take the default") << Stored{{"Check1", "abc"},
                                                                   {"Check2", "3"},
                                                                   {"Check3", "-1"},
                                                                   {"Check4", ""},
                                                                   {"Check5", "99999"}}
                                                         << Values{1, 1, 1, 1, 1} << "25"
                                                         << "30" << both;
        // The limit of two characters holds for typing only. QLineEdit's maxLength would also cut
        // a text set by the program, and "123" would then be written back as "12".
        QTest::newRow("longer texts are kept whole")
            << Stored{{"Alliesspw", "123"}, {"Axisspw", "abc"}} << Values{1, 1, 1, 1, 1} << "123"
            << "abc" << writes({"Alliesspw=123", "Axisspw=abc"});
    }

    void load()
    {
        QFETCH(Stored, stored);
        QFETCH(Values, checks);
        program->settings.store(stored);

        frmOptionsmenu *options = form<frmOptionsmenu>();
        // form() loads the window without showing it, so the values below come from the load
        // handler alone.
        QVERIFY(!options->isVisible());
        QCOMPARE(checkValues(options), checks);
        QTEST(options->txtAlliesSpawndef->text(), "allies");
        QTEST(options->txtAxisSpawndef->text(), "axis");
        QTEST(program->settings.writes, "written");
        // The check keys are left as they were.
        for (const SettingKey &key : SettingKeys::checks)
            QCOMPARE(program->settings.onDisk().value(key.name.toString()),
                     stored.value(key.name.toString()));
    }

    void typingStoresEachKeystroke()
    {
        // The empty Allies text leaves room for typing, while the Axis box loads its default 30
        // and is already full.
        program->settings.store({{"Alliesspw", ""}});
        frmOptionsmenu *options = form<frmOptionsmenu>();
        // Drops the load's own write of Axisspw=30 from the record. The store keeps it, which is
        // why it still appears on disk at the end.
        program->settings.writes.clear();

        QTest::keyClicks(options->txtAlliesSpawndef, QStringLiteral("45"));
        QCOMPARE(program->settings.onDisk().value(QStringLiteral("Alliesspw")),
                 QStringLiteral("45"));
        QTest::keyClick(options->txtAlliesSpawndef, Qt::Key_Backspace);
        QTest::keyClick(options->txtAlliesSpawndef, Qt::Key_Backspace);
        QTest::keyClicks(options->txtAxisSpawndef, QStringLiteral("x"));

        // A third character cannot be typed, so it writes nothing.
        QCOMPARE(options->txtAxisSpawndef->text(), QStringLiteral("30"));
        // Typing 4 and 5 writes "4" and "45", and the two backspaces write "4" and the empty text.
        // Emptying the box stores an empty value and does not remove the key.
        QCOMPARE(program->settings.writes,
                 writes({"Alliesspw=4", "Alliesspw=45", "Alliesspw=4", "Alliesspw="}));
        QCOMPARE(program->settings.onDisk(), (Stored{{"Alliesspw", ""}, {"Axisspw", "30"}}));
    }

    void uncheckedWithoutSaveLastsUntilTheClose()
    {
        program->settings.store({{"Check2", "1"}});
        program->windows.show<frmOptionsmenu>();
        frmOptionsmenu *options = form<frmOptionsmenu>();
        QTest::mouseClick(options->Check2, Qt::LeftButton);
        QCOMPARE(options->Check2->value(), 0);

        // The 5 second warning is skipped while the window is open.
        startCountdown(QStringLiteral("6"));
        // One tick takes the count from 6 to 5, the second at which the warning would sound. The
        // open window's unsaved Check2 decides here, not the stored 1.
        tick();
        QCOMPARE(program->sound.playedNames(), QStringList{});

        options->close();
        QVERIFY(!program->windows.isLoaded<frmOptionsmenu>());
        QCOMPARE(program->settings.onDisk().value(QStringLiteral("Check2")), QStringLiteral("1"));

        // The countdown follows the store again and warns, without loading the
        // window in the middle of a tick; its next load shows the stored value.
        startCountdown(QStringLiteral("6"));
        tick();
        QCOMPARE(program->sound.playedNames(), QStringList{QStringLiteral("Klaxon.wav")});
        // Has to come before the next form() call, which would load the window itself.
        QVERIFY(!program->windows.isLoaded<frmOptionsmenu>());
        QCOMPARE(form<frmOptionsmenu>()->Check2->value(), 1);
        QVERIFY(!form<frmOptionsmenu>()->isVisible());
    }

    void aClickOnlyChecksOrUnchecks()
    {
        program->settings.store({{"Check3", "2"}});
        program->windows.show<frmOptionsmenu>();
        CheckBox *box = form<frmOptionsmenu>()->Check3;
        // The box's own value 2 means grayed, while Qt::PartiallyChecked is 1 in Qt's enum, so
        // value() and checkState() must not be mixed as plain numbers.
        QCOMPARE(box->checkState(), Qt::PartiallyChecked);
        Values seen;
        for (int i = 0; i < 4; ++i) {
            QTest::mouseClick(box, Qt::LeftButton);
            seen.append(box->value());
        }
        // From grayed the first click checks, and later clicks switch between 0 and 1. An ordinary
        // tristate QCheckBox would return to grayed on the third click.
        QCOMPARE(seen, (Values{1, 0, 1, 0}));
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(box->value(), 1);
    }

    // "Save" and "Back to install defaults" with each team choice. The store
    // holds Allies 20, Axis 35, Check1 off and Check3 grayed; the user then
    // unchecks Check4 and types nothing.
    void buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("team");
        QTest::addColumn<QString>("spawnTime");
        QTest::addColumn<Writes>("written");
        QTest::addColumn<bool>("shown");

        // Check1, Check3 and both texts come from the store, Check4 from the user's click, Check2
        // and Check5 from the defaults. The checks are written before the texts.
        const Writes saved = writes({"Check1=0", "Check2=1", "Check3=2", "Check4=0", "Check5=1",
                                     "Alliesspw=20", "Axisspw=35"});
        // With Allies chosen the enemy is Axis, so saving puts the Axis text 35 into the main
        // window's spawn time box. Without a team the box keeps its 12.
        QTest::newRow("save, Allies") << "save"
                                      << "allies"
                                      << "35" << saved << false;
        QTest::newRow("save, Axis") << "save"
                                    << "axis"
                                    << "20" << saved << false;
        QTest::newRow("save, no team") << "save"
                                       << "none"
                                       << "12" << saved << false;

        // Each spawn key twice: the box's handler, then the button.
        const Writes defaults =
            writes({"Check1=1", "Check2=1", "Check3=1", "Check4=1", "Check5=1", "Alliesspw=25",
                    "Alliesspw=25", "Axisspw=30", "Axisspw=30"});
        QTest::newRow("install defaults, Allies") << "defaults"
                                                  << "allies"
                                                  << "30" << defaults << true;
        QTest::newRow("install defaults, Axis") << "defaults"
                                                << "axis"
                                                << "25" << defaults << true;
        QTest::newRow("install defaults, no team") << "defaults"
                                                   << "none"
                                                   << "12" << defaults << true;
    }

    void buttons()
    {
        QFETCH(QString, button);
        QFETCH(QString, team);
        program->settings.store(
            {{"Alliesspw", "20"}, {"Axisspw", "35"}, {"Check1", "0"}, {"Check3", "2"}});
        frmMain *main = form<frmMain>();
        if (team == u"allies")
            main->optAlliesTeam->click();
        else if (team == u"axis")
            main->optAxisTeam->click();
        // The team click has already put the enemy's default into this box. Overwriting it with 12
        // makes sure that a later 35 or 20 comes from the button under test.
        main->txtNewSpawnTime->setText(QStringLiteral("12"));
        program->windows.show<frmOptionsmenu>();
        frmOptionsmenu *options = form<frmOptionsmenu>();
        QTest::mouseClick(options->Check4, Qt::LeftButton);
        // Leaves only the button's writes in the record.
        program->settings.writes.clear();

        QTest::mouseClick(button == u"save" ? options->Saveoptions : options->Installdef,
                          Qt::LeftButton);

        QTEST(program->settings.writes, "written");
        QTEST(main->txtNewSpawnTime->text(), "spawnTime");
        QTEST(main->lblShowEnemySpawn->text(), "spawnTime");
        QTEST(options->isVisible(), "shown");
        // "Save" hides the window but keeps it loaded, unlike a title-bar close.
        QVERIFY(program->windows.isLoaded<frmOptionsmenu>());
        QCOMPARE(program->messages.boxes.size(), 0);
        // Five check keys and two spawn texts, though the store began with four keys.
        QCOMPARE(program->settings.onDisk().size(), 7);
    }

    void installDefaultsWritesAnUnchangedTextOnce()
    {
        program->windows.show<frmOptionsmenu>();
        program->settings.writes.clear();
        form<frmOptionsmenu>()->Installdef->click();
        // Skips the five check writes. The boxes already hold 25 and 30, so their change handlers
        // stay silent and only the button writes each text.
        QCOMPARE(program->settings.writes.mid(5), writes({"Alliesspw=25", "Axisspw=30"}));
    }

    void grayedCheck3IsSavedAsTwo()
    {
        program->settings.store({{"Check3", "2"}});
        program->windows.show<frmOptionsmenu>();
        QVERIFY(QTest::qWaitForWindowExposed(form<frmOptionsmenu>()));
        QVERIFY(!saveRender(form<frmOptionsmenu>(), QStringLiteral("frmOptionsmenu")).isEmpty());
        form<frmOptionsmenu>()->Saveoptions->click();
        QCOMPARE(program->settings.onDisk().value(QStringLiteral("Check3")), QStringLiteral("2"));
    }

    void badCheckKeyIsSavedAsChecked()
    {
        program->settings.store({{"Check5", "seven"}});
        // The load shows the bad key as checked but leaves it in the store; it is the save that
        // replaces "seven" with 1.
        form<frmOptionsmenu>()->Saveoptions->click();
        QCOMPARE(program->settings.onDisk().value(QStringLiteral("Check5")), QStringLiteral("1"));
    }

    // Shown again after "Save" it holds its values; after a title-bar close
    // the next show reads the store.
    void reopening()
    {
        pressOnMain(Qt::Key_F6);
        frmOptionsmenu *options = form<frmOptionsmenu>();
        QVERIFY(options->isVisible());
        QTest::mouseClick(options->Check1, Qt::LeftButton);
        options->Saveoptions->click();
        QVERIFY(!options->isVisible());

        // Changes the store behind the hidden window. Still loaded, it shows its own 0 for Check1
        // and 1 for Check2 on the next F6.
        program->settings.store({{"Check1", "1"}, {"Check2", "0"}});
        pressOnMain(Qt::Key_F6);
        QVERIFY(options->isVisible());
        QCOMPARE(checkValues(options), (Values{0, 1, 1, 1, 1}));

        // The close unloads the window, so the pointer is not used again and form() fetches the
        // new one.
        options->close();
        QVERIFY(!program->windows.isLoaded<frmOptionsmenu>());
        pressOnMain(Qt::Key_F6);
        QVERIFY(form<frmOptionsmenu>()->isVisible());
        QCOMPARE(checkValues(form<frmOptionsmenu>()), (Values{1, 0, 1, 1, 1}));
    }

    // A team choice puts the enemy's default into the spawn time box, whose
    // own check then runs. The default comes from the store, read when the
    // main window loads: the options window stays unloaded, and nothing is
    // written.
    void teamChoice_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<QString>("team");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("messageCount");

        QTest::newRow("Allies with the Axis default 30") << Stored{} << "allies"
                                                         << "30"
                                                         << "30" << 0;
        QTest::newRow("Axis with the Allies default 25") << Stored{} << "axis"
                                                         << "25"
                                                         << "25" << 0;
        // "x" leaves both the box and the label empty and brings two messages, whereas "0" stays
        // in the box, clears only the label and brings one.
        QTest::newRow("a default that is no number") << Stored{{"Axisspw", "x"}} << "allies"
                                                     << ""
                                                     << "" << 2;
        QTest::newRow("a default under one second") << Stored{{"Alliesspw", "0"}} << "axis"
                                                    << "0"
                                                    << "" << 1;
    }

    void teamChoice()
    {
        QFETCH(Stored, stored);
        QFETCH(QString, team);
        // Must precede form(), since the main window reads the team defaults as it loads.
        program->settings.store(stored);
        frmMain *main = form<frmMain>();
        (team == u"allies" ? main->optAlliesTeam : main->optAxisTeam)->click();
        QTEST(main->txtNewSpawnTime->text(), "box");
        QTEST(main->lblShowEnemySpawn->text(), "label");
        QTEST(int(program->messages.boxes.size()), "messageCount");
        QVERIFY(!program->windows.isLoaded<frmOptionsmenu>());
        QVERIFY(program->settings.writes.isEmpty());
    }

    void switchingTeamsLoadsTheOtherDefault()
    {
        frmMain *main = form<frmMain>();
        main->optAlliesTeam->click();
        main->optAxisTeam->click();
        QCOMPARE(main->txtNewSpawnTime->text(), QStringLiteral("25"));
        main->optAlliesTeam->click();
        QCOMPARE(main->txtNewSpawnTime->text(), QStringLiteral("30"));
        // Choosing the team already chosen is no click.
        main->txtNewSpawnTime->setText(QStringLiteral("12"));
        main->optAlliesTeam->click();
        QCOMPARE(main->txtNewSpawnTime->text(), QStringLiteral("12"));
    }

private:
    void pressOnMain(Qt::Key key)
    {
        frmMain *main = form<frmMain>();
        program->windows.show<frmMain>();
        // The key only reaches an active window. A failure here returns from this helper alone;
        // the calling test goes on.
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTest::keySequence(main, QKeySequence(key));
    }

    static Values checkValues(frmOptionsmenu *options)
    {
        Values values;
        for (CheckBox *box : options->checkBoxes())
            values.append(box->value());
        return values;
    }

    void startCountdown(const QString &spawnTime)
    {
        frmMain *main = form<frmMain>();
        // The clock outlives the fixture, so each countdown has to attach it to the current main
        // window's timer.
        clock.drive(main->SpawnTimer);
        main->optAxisTeam->setChecked(true);
        // Set after the team, so that it replaces any default the choice put into the box.
        main->txtNewSpawnTime->setText(spawnTime);
        main->cmdStart->click();
        // Forgets sounds made up to the start, so a test sees only those of its ticks.
        program->sound.played.clear();
    }

    void tick() { clock.advance(1000ms); }

    std::unique_ptr<ProgramFixture> program;
    FakeClock clock;
};

QTEST_MAIN(TestFrmOptionsmenu)
#include "tst_frmoptionsmenu.moc"
