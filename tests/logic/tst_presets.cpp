/*
 * Checks that presetFields cuts a preset's text at each single blank and keeps empty fields, then
 * applies it to the built-in presets to check that the periods stand where they are expected.
 */
#include "presets/presets.h"

#include <QtTest>

class TestPresets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("preset") << "Oasis allies 20 axis 30"
                                << QStringList{"Oasis", "allies", "20", "axis", "30"};
        // The blank at the end yields a sixth, empty field. The check of the built-in presets
        // below allows for exactly this.
        QTest::newRow("trailing blank") << "Battery allies 20 axis 30 "
                                        << QStringList{"Battery", "allies", "20", "axis", "30", ""};
        QTest::newRow("two blanks in a row")
            << "Oasis  allies 20 axis 30" << QStringList{"Oasis", "", "allies", "20", "axis", "30"};
        QTest::newRow("leading blank") << " a b" << QStringList{"", "a", "b"};
        QTest::newRow("only blanks split") << "a\tb c" << QStringList{"a\tb", "c"};
        // Empty text gives one empty field, not an empty list.
        QTest::newRow("empty text") << "" << QStringList{""};
        QTest::newRow("one word") << "Oasis" << QStringList{"Oasis"};
    }

    void fields()
    {
        QFETCH(QString, text);
        QTEST(presetFields(text), "fields");
    }

    // Every built-in preset gives its two periods at positions 2 and 4.
    void everyPresetHasTwoDigitPeriods()
    {
        QList<QStringView> all(standardPresets.begin(), standardPresets.end());
        all.append(QList<QStringView>(threeVsThreePresets.begin(), threeVsThreePresets.end()));
        all.append(QList<QStringView>(sixVsSixPresets.begin(), sixVsSixPresets.end()));
        static const QRegularExpression period(QStringLiteral("^[0-9]{2}$"));
        for (QStringView preset : all) {
            const QStringList fields = presetFields(preset.toString());
            // The size is checked first because a failed QVERIFY2 leaves the test, and the next
            // line reads positions 2 and 4, counted from 0.
            QVERIFY2(fields.size() == 5 || (fields.size() == 6 && fields[5].isEmpty()),
                     qPrintable(preset.toString()));
            QVERIFY(period.match(fields[2]).hasMatch() && period.match(fields[4]).hasMatch());
        }
    }
};

QTEST_GUILESS_MAIN(TestPresets)
#include "tst_presets.moc"
