/*
 * Runs ReadSetting and WriteSetting and compares what they return with what then stands in the INI
 * file on disk. A test goes in through the small read and write helpers, or puts raw bytes into
 * the file first, and looks at the result through the settings object, which names the file,
 * parses it and counts the writes. That object and the program-ended mark are the shared state:
 * init builds the first, cleanup clears both. Warnings fail a test by default, so an expected one
 * has to be announced before the call that causes it.
 */
#include "platform/programend.h"
#include "settings/settingsstore.h"
#include "stderrcapture.h"
#include "temporarysettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <optional>

// The store against a real file in a folder of its own for each test.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Runs before each data row too, so a row starts without the keys and damage that the row
        // before it left.
        settings.emplace();
        // Every message of the store is expected by the test that causes it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void cleanup()
    {
        // QtTest calls cleanup after a failed test as well. Without the reset of the end mark, the
        // tests after nothingIsWrittenOnceTheProgramHasEnded could write nothing.
        settings.reset();
        resetProgramEnd();
    }

    void absentKeyYieldsTheDefaultAndTheEmptyTextDoesNot()
    {
        QCOMPARE(read(QStringLiteral("Alliesspw"), QStringLiteral("25")), QStringLiteral("25"));
        write(QStringLiteral("Alliesspw"), QString());
        QCOMPARE(read(QStringLiteral("Alliesspw"), QStringLiteral("25")), QString());
        QCOMPARE(settings->onDisk(), (QMap<QString, QString>{{"Alliesspw", ""}}));
        // QCOMPARE takes a null and an empty QString as equal, so this needs a check of its own.
        // It also shows that the key is there, as value() gives a null string for a missing key.
        QVERIFY(!settings->onDisk().value(QStringLiteral("Alliesspw")).isNull());
    }

    void theProgramsKeysLiveInTheirSectionWithTheirDefaults()
    {
        // Nothing has been written yet, so each key must fall back to its own default.
        for (const SettingKey &key : SettingKeys::all)
            QCOMPARE(ReadSetting(key), key.defaultText.toString());
        WriteSetting(SettingKeys::tcheck, QStringLiteral("7"));
        QCOMPARE(ReadSetting(SettingKeys::tcheck), QStringLiteral("7"));
        QCOMPARE(settings->filePath(),
                 QDir(settings->folderPath()).filePath(QStringLiteral("Vorlent/Vorlent.conf")));
        // The whole map is compared: reading the defaults above must not have put them into the
        // file.
        QCOMPARE(settings->onDisk(), (QMap<QString, QString>{{"tcheck", "7"}}));
    }

    void textsComeBackExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("digits") << "25";
        QTest::newRow("comma") << "2,5";
        QTest::newRow("comma and blank") << "a, b";
        QTest::newRow("leading @") << "@x";
        QTest::newRow("@ alone") << "@";
        QTest::newRow("@ as QSettings writes its types") << "@Invalid()";
        QTest::newRow("@ByteArray") << "@ByteArray(25)";
        QTest::newRow("quotes") << "\"25\"";
        QTest::newRow("one quote") << "2\"";
        QTest::newRow("leading blank") << " 25";
        QTest::newRow("trailing blank") << "25 ";
        QTest::newRow("blanks only") << "  ";
        QTest::newRow("backslashes") << "C:\\x\\";
        QTest::newRow("non-ASCII") << QStringLiteral("Ümlaut ß € 日本");
        QTest::newRow("semicolon") << "2;5";
        QTest::newRow("leading semicolon") << ";5";
        QTest::newRow("equals sign") << "a=b";
        QTest::newRow("hash") << "#5";
        QTest::newRow("section header") << "[Settings]";
        QTest::newRow("tab and line break") << "a\tb\nc";
        // Built from a QChar because a plain "\0" literal would end at its NUL and give an empty
        // text instead of one character.
        QTest::newRow("NUL") << QString(QChar(0));
    }

    void textsComeBackExactly()
    {
        QFETCH(QString, text);
        write(QStringLiteral("Axisspw"), text);
        // The default of 30 is none of the rows' texts, so a value that got lost cannot pass for
        // one that came back.
        QCOMPARE(read(QStringLiteral("Axisspw"), QStringLiteral("30")), text);
        // The text is in the file when the write returns.
        QCOMPARE(settings->onDisk().value(QStringLiteral("Axisspw")), text);
    }

    void laterWritesReplaceEarlierOnes()
    {
        write(QStringLiteral("Alliesspw"), QStringLiteral("4"));
        write(QStringLiteral("Alliesspw"), QStringLiteral("45"));
        write(QStringLiteral("Axisspw"), QStringLiteral("30"));
        QCOMPARE(settings->onDisk(),
                 (QMap<QString, QString>{{"Alliesspw", "45"}, {"Axisspw", "30"}}));
        // Three calls count as three writes, although the first value was replaced and only two
        // keys remain.
        QCOMPARE(settings->writes.size(), 3);
    }

    // Values as a user might edit them into the file.
    void handEditedValues_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("expected");
        // QSettings splits an unquoted value at its commas, here into 2 and 5; the store has to
        // join the parts again to give 2,5.
        QTest::newRow("unquoted comma reads as written") << QByteArray("Alliesspw=2,5") << "2,5";
        QTest::newRow("blanks around commas are lost")
            << QByteArray("Alliesspw=a , b,c") << "a,b,c";
        // QSettings hands such a list over as a QVariantList, not a QStringList.
        QTest::newRow("list with an item that starts with @")
            << QByteArray("Alliesspw=@Rect(, 2 3 4)") << "@Rect(,2 3 4)";
        QTest::newRow("quoted comma") << QByteArray("Alliesspw=\"2,5\"") << "2,5";
        QTest::newRow("empty value") << QByteArray("Alliesspw=") << "";
        QTest::newRow("blanks around the value") << QByteArray("Alliesspw =  25  ") << "25";
        // The expected 25 is the default that handEditedValues passes, not something taken from
        // the line.
        QTest::newRow("no text form reads as absent")
            << QByteArray("Alliesspw=@Rect(1 2 3 4)") << "25";
        QTest::newRow("invalid reads as absent") << QByteArray("Alliesspw=@Invalid()") << "25";
        // The row holds two lines, the first ended by CR LF. The CR must not become part of the
        // value 12.
        QTest::newRow("CR LF line ends") << QByteArray("Alliesspw=12\r\nAxisspw=3") << "12";
    }

    void handEditedValues()
    {
        QFETCH(QByteArray, line);
        settings->writeFile("[Settings]\n" + line + "\n");
        QTEST(read(QStringLiteral("Alliesspw"), QStringLiteral("25")), "expected");
        // A write of another key keeps the value readable as it was.
        write(QStringLiteral("Check1"), QStringLiteral("0"));
        // That write saves the file anew, so the value has now gone through the store's own
        // writing and must still read the same.
        QTEST(read(QStringLiteral("Alliesspw"), QStringLiteral("25")), "expected");
    }

    // The program keeps running, what can be read is used and survives the
    // next write, the write lands, and the user's file is kept aside as it was.
    void damagedFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QMap<QString, QString>>("readable");
        QTest::newRow("a line without equals sign")
            << QByteArray("[Settings]\nAlliesspw=12\nthis is no setting\nAxisspw=34\n")
            << QMap<QString, QString>{{"Alliesspw", "12"}, {"Axisspw", "34"}};
        QTest::newRow("broken section header") << QByteArray("[Settings\nAlliesspw=12\n")
                                               << QMap<QString, QString>{{"Alliesspw", "12"}};
        // The length is given because the bytes start with NUL, where a length taken from the
        // literal would be 0. The 16 are the 15 bytes spelled out and the literal's closing NUL.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe\n\x7f garbage", 16)
                                << QMap<QString, QString>{};
        QTest::newRow("not INI at all")
            << QByteArray("{\n  \"Alliesspw\": 20\n}\n") << QMap<QString, QString>{};
    }

    void damagedFile()
    {
        QFETCH(QByteArray, bytes);
        // The alias is needed here: the comma in QMap<QString, QString> would split the macro's
        // arguments.
        QFETCH(ReadableMap, readable);
        settings->writeFile(bytes);

        // The load of the options window reads before it writes.
        QCOMPARE(read(QStringLiteral("Alliesspw"), QStringLiteral("25")),
                 readable.value(QStringLiteral("Alliesspw"), QStringLiteral("25")));
        // Announced once for two writes, and only after the read. A warning from the read, or a
        // second one from the write of Check4, would fail the test.
        expectKeptAsideMessage();
        write(QStringLiteral("Check5"), QStringLiteral("0"));
        write(QStringLiteral("Check4"), QStringLiteral("0"));

        ReadableMap expected = readable;
        expected.insert(QStringLiteral("Check5"), QStringLiteral("0"));
        expected.insert(QStringLiteral("Check4"), QStringLiteral("0"));
        QCOMPARE(settings->onDisk(), expected);
        QCOMPARE(fileBytes(settings->filePath() + QStringLiteral(".unreadable")), bytes);
        // The first write left a readable file, so the second has nothing to set aside.
        QVERIFY(!QFileInfo::exists(settings->filePath() + QStringLiteral(".unreadable.2")));
    }

    void anEarlierUnreadableCopyIsKept()
    {
        const QString first = settings->filePath() + QStringLiteral(".unreadable");
        settings->writeFile("garbage\n");
        expectKeptAsideMessage();
        write(QStringLiteral("Check1"), QStringLiteral("0"));
        // Damaged again while the program runs.
        settings->writeFile("[Settings]\nCheck1=0\nmore garbage\n");
        expectKeptAsideMessage();
        write(QStringLiteral("Check2"), QStringLiteral("0"));

        QCOMPARE(fileBytes(first), QByteArray("garbage\n"));
        QCOMPARE(fileBytes(settings->filePath() + QStringLiteral(".unreadable.2")),
                 QByteArray("[Settings]\nCheck1=0\nmore garbage\n"));
        // Check1 was read out of the damaged text and carried over into the new file beside
        // Check2.
        QCOMPARE(settings->onDisk(), (QMap<QString, QString>{{"Check1", "0"}, {"Check2", "0"}}));
    }

    void folderThatCannotBeWritten_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("folder cannot be made") << false;
        QTest::newRow("read-only folder") << true;
    }

    // The program keeps running and keeps what it wrote for the rest of the
    // run; once the folder can be written, the next write lands them all.
    void folderThatCannotBeWritten()
    {
        QFETCH(bool, readOnly);
        const QString folder = QFileInfo(settings->filePath()).path();
        if (readOnly) {
            settings->writeFile("[Settings]\nAxisspw=30\n");
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            // Permissions do not hold back a user such as root. They are restored before the skip,
            // so that the folder can be removed again.
            if (QFileInfo(folder).isWritable()) {
                QFile::setPermissions(folder,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("this user may write into read-only folders");
            }
        } else {
            // A file where the folder should be.
            QFile blocker(folder);
            // Opening creates the file, and the end of the block closes it. While it holds the
            // name, no folder can be made there.
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }

        // Must exist before the first failing write. The message is looked for on stderr; as a Qt
        // warning it would fail the test.
        StderrCapture said;
        write(QStringLiteral("Alliesspw"), QStringLiteral("4"));
        write(QStringLiteral("Alliesspw"), QStringLiteral("45"));
        write(QStringLiteral("Check2"), QString());
        const QString unwritable =
            QStringLiteral("Vorlent: the settings file %1 cannot be written; ")
                .arg(settings->filePath());
        const QStringList lines = said.lines();
        // Three writes fail, but the user is told once.
        QCOMPARE(std::count_if(lines.cbegin(), lines.cend(),
                               [&](const QString &line) { return line.startsWith(unwritable); }),
                 1);
        // These values never reached the disk, so they come from what the store remembers: the
        // later 45 rather than 4, and the empty text rather than the default 1.
        QCOMPARE(read(QStringLiteral("Alliesspw"), QStringLiteral("25")), QStringLiteral("45"));
        QCOMPARE(read(QStringLiteral("Check2"), QStringLiteral("1")), QString());

        if (readOnly)
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        else
            QVERIFY(QFile::remove(folder));
        write(QStringLiteral("Check1"), QStringLiteral("0"));
        // One successful write brings the two remembered keys along with Check1. In the read-only
        // case the Axisspw=30 already in the file must survive as well.
        ReadableMap expected{{"Alliesspw", "45"}, {"Check2", ""}, {"Check1", "0"}};
        if (readOnly)
            expected.insert(QStringLiteral("Axisspw"), QStringLiteral("30"));
        QCOMPARE(settings->onDisk(), expected);
    }

    void nothingIsWrittenOnceTheProgramHasEnded()
    {
        write(QStringLiteral("Alliesspw"), QStringLiteral("20"));
        markProgramEnded();
        write(QStringLiteral("Alliesspw"), QStringLiteral("35"));
        write(QStringLiteral("Check1"), QStringLiteral("0"));
        // After the mark both kinds of write are dropped: 35 does not replace 20, and the new key
        // Check1 does not appear.
        QCOMPARE(settings->onDisk(), (QMap<QString, QString>{{"Alliesspw", "20"}}));
        QCOMPARE(settings->writes.size(), 1);
    }

private:
    using ReadableMap = QMap<QString, QString>;

    static QString read(const QString &key, const QString &defaultValue)
    {
        return ReadSetting(QStringLiteral("Vorlent"), QStringLiteral("Settings"), key,
                           defaultValue);
    }

    static void write(const QString &key, const QString &text)
    {
        // The section must stay the same as the [Settings] header in the files that the tests
        // write by hand.
        WriteSetting(QStringLiteral("Vorlent"), QStringLiteral("Settings"), key, text);
    }

    static void expectKeptAsideMessage()
    {
        // Covers a single message and fails the test if none comes, so it is called once for each
        // damaged file, ahead of the write.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("cannot be read; it is kept as")));
    }

    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened gives empty bytes. The callers compare with bytes that are
        // not empty, so a missing copy still fails.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Optional so that init and cleanup can build and destroy it around each test; it holds a
    // value only between the two.
    std::optional<TemporarySettings> settings;
};

// Starts a QCoreApplication, which needs no display. The moc include below is required because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
