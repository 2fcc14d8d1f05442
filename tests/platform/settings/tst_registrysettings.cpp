// The settings store on Windows, against the real registry (under Wine, the
// prefix's): every text comes back exactly as it was written, "@" and all;
// what another program stored, here with reg.exe, reads as it stands; the
// sections are sibling keys of one key per application; and only an absent
// value, or one that is not a text, yields the default.

#include "settings/registrysettings.h"
#include "settings/settingsstore.h"
#include "temporarysettings.h"

#include <QProcess>
#include <QTest>
#include <windows.h>

namespace {

// Runs Windows' reg.exe as another program would, on the test's key.
void reg(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("reg.exe"), arguments);
    // A check that fails here returns from this helper only; the calling test is marked as failed
    // but goes on.
    QVERIFY2(process.waitForFinished(30000), "reg.exe did not end");
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
}

// registrySettingsKey leaves out the root key, which reg.exe needs in front of the path.
QString sectionKey(const QString &section)
{
    return QStringLiteral("HKCU\\") + registrySettingsKey(QStringLiteral("Vorlent"), section);
}

} // namespace

class TestRegistrySettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // cleanup has emptied the pointer by now. Otherwise the new object would be made before the
    // old one is destroyed.
    void init() { settings = std::make_unique<TemporarySettings>(); }
    void cleanup() { settings.reset(); }

    void theProgramsKey()
    {
        // The fixed name below is checked with no TemporarySettings alive. The reset in cleanup
        // then finds a null pointer and does nothing.
        settings.reset();
        QCOMPARE(registrySettingsKey(QStringLiteral("Vorlent"), QStringLiteral("Settings")),
                 QStringLiteral("Software\\VB and VBA Program Settings\\Vorlent\\Settings"));
    }

    void textsRoundTripExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("number") << "25";
        QTest::newRow("empty") << "";
        // QSettings gives a leading "@" a meaning of its own, doubling it when it writes and
        // reading some forms as encoded values. In this row and the next three the text must stay
        // plain.
        QTest::newRow("leading @") << "@home";
        QTest::newRow("doubled @") << "@@twice";
        QTest::newRow("QSettings' variant form") << "@Variant(\\0\\0\\0\\x7f)";
        QTest::newRow("QSettings' invalid form") << "@Invalid()";
        QTest::newRow("blanks at both ends") << "  2 5  ";
        QTest::newRow("comma and quotes") << "a,\"b\";c=d";
        QTest::newRow("backslashes") << "C:\\Games\\x";
        QTest::newRow("line breaks") << "one\r\ntwo\n";
        // The last character lies beyond 16 bits and takes two UTF-16 units, so a text is longer
        // in units than in characters.
        QTest::newRow("non-ASCII") << QStringLiteral("Gr\u00fc\u00dfe \u6771\U0001F600");
        // In UTF-16 this takes 10,000 bytes, which a small fixed read buffer would cut off.
        QTest::newRow("long") << QString(5000, u'x');
    }
    void textsRoundTripExactly()
    {
        QFETCH(QString, text);
        WriteSetting(SettingKeys::Alliesspw, text);
        QCOMPARE(ReadSetting(SettingKeys::Alliesspw), text);
        // ReadSetting alone would also pass if writing and reading changed the text in ways that
        // cancel out.
        QCOMPARE(settings->onDisk().value(QStringLiteral("Alliesspw")), text);
    }

    void anotherProgramsValuesReadAsTheyStand_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "30";
        QTest::newRow("leading @") << "@30";
        QTest::newRow("doubled @") << "@@30";
        QTest::newRow("QSettings' variant form") << "@Variant(AAAACgAAAAQAMwAw)";
        QTest::newRow("blanks") << " 3 0 ";
    }
    void anotherProgramsValuesReadAsTheyStand()
    {
        QFETCH(QString, stored);
        // With /f, reg.exe overwrites without asking; a question would leave it waiting for an
        // answer until the time limit.
        reg({"add", sectionKey(QStringLiteral("Settings")), "/v", "Axisspw", "/t", "REG_SZ", "/d",
             stored, "/f"});
        QCOMPARE(ReadSetting(SettingKeys::Axisspw), stored);
    }

    void absentOrForeignValuesReadAsDefaults()
    {
        QCOMPARE(ReadSetting(SettingKeys::Axisspw), QStringLiteral("30"));
        reg({"add", sectionKey(QStringLiteral("Settings")), "/v", "Alliesspw", "/t", "REG_DWORD",
             "/d", "17", "/f"});
        // The number 17 is there, but not as a text, so the default 25 is read and nothing is
        // converted.
        QCOMPARE(ReadSetting(SettingKeys::Alliesspw), QStringLiteral("25"));
        // A text of ours replaces it.
        WriteSetting(SettingKeys::Alliesspw, QStringLiteral("17"));
        // The write also has to replace the value's type, or the default would still be read.
        QCOMPARE(ReadSetting(SettingKeys::Alliesspw), QStringLiteral("17"));
    }

    void sectionsAreSiblingKeys()
    {
        WriteSettings(QStringLiteral("Vorlent"), QStringLiteral("Hotkeys"),
                      {{QStringLiteral("start"), QStringLiteral("Ins")},
                       {QStringLiteral("stop"), QStringLiteral("PgUp")}});
        WriteSetting(SettingKeys::Check3, QStringLiteral("0"));
        QCOMPARE(settings->onDisk(QStringLiteral("Hotkeys")),
                 (QMap<QString, QString>{{"start", "Ins"}, {"stop", "PgUp"}}));
        QCOMPARE(settings->onDisk(), (QMap<QString, QString>{{"Check3", "0"}}));
        // Values are counted, not calls: two hotkeys from one WriteSettings and one Check3 make
        // three.
        QCOMPARE(settings->writes.size(), 3);
    }

private:
    std::unique_ptr<TemporarySettings> settings;
};

QTEST_GUILESS_MAIN(TestRegistrySettings)
#include "tst_registrysettings.moc"
