// What the windows share: the preset rule, and what each change of the team,
// the options or the preset tells the windows that follow it.

#include "presets/matchsetup.h"

#include <QTest>

namespace {

QString teamName(Team team)
{
    switch (team) {
    case Team::None:
        return QStringLiteral("none");
    case Team::Allies:
        return QStringLiteral("allies");
    case Team::Axis:
        return QStringLiteral("axis");
    }
    return {};
}

// The reverse of teamName. A name it does not know gives Team::None without complaint, so a
// misspelled team in a row shows up only through the results it changes.
Team teamNamed(QStringView name)
{
    if (name == u"allies")
        return Team::Allies;
    if (name == u"axis")
        return Team::Axis;
    return Team::None;
}

} // namespace

// Holds two tables: one for reading a preset's text, and one that drives a MatchSetup through
// scripted steps and records its signals as short texts, so that their order can be compared as
// one list.
class TestMatchSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fields 0, 2 and 4 by position alone; fewer than five fields are no
    // preset.
    void readPreset_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isPreset");
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("allies");
        QTest::addColumn<QString>("axis");

        // Split at single blanks, the text gives Oasis, allies, 20, axis, 30; fields 0, 2 and 4
        // are the map and the two times.
        QTest::newRow("preset") << "Oasis allies 20 axis 30" << true << "Oasis"
                                << "20"
                                << "30";
        QTest::newRow("allied") << "Caen allied 25 axis 15" << true << "Caen"
                                << "25"
                                << "15";
        // The trailing blank adds an empty sixth field, which changes nothing.
        QTest::newRow("trailing blank") << "Battery allies 20 axis 30 " << true << "Battery"
                                        << "20"
                                        << "30";
        // The empty field between the blanks moves the rest up by one: Oasis, empty, allies, 20,
        // axis, 30. Fields 2 and 4 are now the team words, and they are taken as they stand.
        QTest::newRow("two blanks in a row take the places of the numbers")
            << "Oasis  allies 20 axis 30" << true << "Oasis"
            << "allies"
            << "axis";
        QTest::newRow("words where the numbers are") << "a b c d e" << true << "a"
                                                     << "c"
                                                     << "e";
        // Four blanks split into five empty fields; the fields need not hold anything for the text
        // to count as a preset.
        QTest::newRow("five empty fields") << "    " << true << ""
                                           << ""
                                           << "";
        QTest::newRow("being typed") << "Oasis allies 2" << false << ""
                                     << ""
                                     << "";
        QTest::newRow("four fields") << "Oasis allies 20 axis" << false << ""
                                     << ""
                                     << "";
        // The tab stays inside the first field, which leaves four.
        QTest::newRow("tabs do not split") << "Oasis\tallies 20 axis 30" << false << ""
                                           << ""
                                           << "";
        QTest::newRow("empty") << "" << false << ""
                               << ""
                               << "";
    }

    void readPreset()
    {
        QFETCH(QString, text);
        QFETCH(bool, isPreset);
        const std::optional<Preset> preset = ::readPreset(text);
        QCOMPARE(preset.has_value(), isPreset);
        // There is no preset to dereference, and the row's other columns are empty fillers.
        if (!preset)
            return;
        QTEST(preset->map, "map");
        QTEST(preset->alliesSpawnTime, "allies");
        QTEST(preset->axisSpawnTime, "axis");
    }

    // Each row runs steps (separated by "|") on a setup filled with Allies 25,
    // Axis 30 and every warning on, then checks what it told, in order, and
    // what it holds.
    //   team:T        choose allies, axis or none
    //   allies:T      the Allies default as entered; axis:T the same for Axis
    //   switches:S    the five warning switches, one digit each
    //   preset:TEXT   the preset of TEXT, when it holds one
    //   fill:A,X      the options as the store holds them, every warning on
    // Told: "team T", "default allies|axis T", "options", "preset MAP".
    void changesAndWhatTheyTell_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QString>("team");
        QTest::addColumn<QString>("allies");
        QTest::addColumn<QString>("axis");
        QTest::addColumn<QString>("map");

        QTest::newRow("a team") << "team:allies" << QStringList{"team allies"} << "allies"
                                << "25"
                                << "30"
                                << "";
        // Setting the team already held sends no second signal.
        QTest::newRow("the same team again tells nothing")
            << "team:axis|team:axis" << QStringList{"team axis"} << "axis"
            << "25"
            << "30"
            << "";
        QTest::newRow("switching teams")
            << "team:allies|team:axis" << QStringList{"team allies", "team axis"} << "axis"
            << "25"
            << "30"
            << "";
        // A changed default sends two signals, its own and then the one for the options as a
        // whole.
        QTest::newRow("a default")
            << "allies:20" << QStringList{"default allies 20", "options"} << "none"
            << "20"
            << "30"
            << "";
        QTest::newRow("the same default tells nothing") << "axis:30" << QStringList{} << "none"
                                                        << "25"
                                                        << "30"
                                                        << "";
        // An empty default is accepted as a value. The recorded text ends in a blank because the
        // time after it is empty.
        QTest::newRow("an empty default")
            << "axis:" << QStringList{"default axis ", "options"} << "none"
            << "25"
            << ""
            << "";
        QTest::newRow("switches are options, not defaults")
            << "switches:10111|switches:10111" << QStringList{"options"} << "none"
            << "25"
            << "30"
            << "";
        // applyPreset changes one default after the other, Allies first, so "options" comes twice,
        // and the preset signal comes last.
        QTest::newRow("a preset, each default on its own")
            << "preset:Et_beach allies 20 axis 35"
            << QStringList{"default allies 20", "options", "default axis 35", "options",
                           "preset Et_beach"}
            << "none"
            << "20"
            << "35"
            << "Et_beach";
        // Unlike the setters, applying a preset is told each time, even when nothing changes.
        QTest::newRow("a preset with the same defaults tells only of itself")
            << "preset:Oasis allies 25 axis 30|preset:Oasis allies 25 axis 30"
            << QStringList{"preset Oasis", "preset Oasis"} << "none"
            << "25"
            << "30"
            << "Oasis";
        // The second text has only three fields, so it is skipped and Radar stays. The first
        // leaves Axis at 30, which is why Allies alone is told.
        QTest::newRow("a text being typed is no preset; the last one holds")
            << "preset:Radar allies 20 axis 30|preset:Goldrush allies 2"
            << QStringList{"default allies 20", "options", "preset Radar"} << "none"
            << "20"
            << "30"
            << "Radar";
        QTest::newRow("a preset keeps the team")
            << "team:allies|preset:Caen allied 25 axis 15"
            << QStringList{"team allies", "default axis 15", "options", "preset Caen"} << "allies"
            << "25"
            << "15"
            << "Caen";
        // Filling sets both defaults in one go: "options" comes once, after both, where a preset
        // with the same two changes sends it twice.
        QTest::newRow("filled from the store")
            << "fill:20,35" << QStringList{"default allies 20", "default axis 35", "options"}
            << "none"
            << "20"
            << "35"
            << "";
        QTest::newRow("filled with what it holds") << "fill:25,30" << QStringList{} << "none"
                                                   << "25"
                                                   << "30"
                                                   << "";
    }

    void changesAndWhatTheyTell()
    {
        QFETCH(QString, steps);
        MatchSetup setup;
        // Filled before the signals are connected, so the starting values leave no entry in told.
        setup.setOptions({{1, 1, 1, 1, 1}, QStringLiteral("25"), QStringLiteral("30")});
        QStringList told;
        connect(&setup, &MatchSetup::teamChanged, this,
                [&](Team team) { told << QStringLiteral("team ") + teamName(team); });
        connect(&setup, &MatchSetup::defaultSpawnTimeChanged, this,
                [&](Team team, const QString &text) {
                    told << QStringLiteral("default %1 %2").arg(teamName(team), text);
                });
        // The comparison shows that setup already holds the new options when it tells of them. A
        // failed QCOMPARE leaves only the lambda; the test is still marked as failed and goes on.
        connect(&setup, &MatchSetup::optionsChanged, this, [&](const CountdownOptions &options) {
            QCOMPARE(options, setup.options());
            told << QStringLiteral("options");
        });
        connect(&setup, &MatchSetup::presetApplied, this, [&](const QString &map) {
            QCOMPARE(map, setup.map());
            told << QStringLiteral("preset ") + map;
        });

        for (const QString &step : steps.split(u'|')) {
            const QString what = step.section(u':', 0, 0);
            const QString value = step.section(u':', 1);
            if (what == u"team") {
                setup.setTeam(teamNamed(value));
            } else if (what == u"allies" || what == u"axis") {
                setup.setDefaultSpawnTime(teamNamed(what), value);
            } else if (what == u"switches") {
                std::array<int, 5> switches{};
                // Needs one character per switch: "10111" becomes 1, 0, 1, 1, 1. A shorter value
                // would read past its end.
                for (std::size_t i = 0; i < switches.size(); ++i)
                    switches[i] = value.at(qsizetype(i)).digitValue();
                setup.setWarningSwitches(switches);
                // Checked after each switches step, also when the step changed nothing and sent no
                // signal.
                QCOMPARE(setup.options().warningSwitches, switches);
            } else if (what == u"preset") {
                if (const std::optional<Preset> preset = ::readPreset(value))
                    setup.applyPreset(*preset);
            } else if (what == u"fill") {
                setup.setOptions(
                    {{1, 1, 1, 1, 1}, value.section(u',', 0, 0), value.section(u',', 1, 1)});
            } else {
                // A misspelled step must not pass as one that tells nothing.
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }

        // Compares the whole list, so a missing, extra or misplaced signal fails the row.
        QTEST(told, "told");
        QTEST(teamName(setup.team()), "team");
        QTEST(setup.defaultSpawnTime(Team::Allies), "allies");
        QTEST(setup.defaultSpawnTime(Team::Axis), "axis");
        // Team::None has no default of its own, whatever the steps did.
        QCOMPARE(setup.defaultSpawnTime(Team::None), QString());
        QTEST(setup.map(), "map");
    }
};

// Runs with a QCoreApplication but no GUI. The .moc file has to be included because a class with
// Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestMatchSetup)
#include "tst_matchsetup.moc"
