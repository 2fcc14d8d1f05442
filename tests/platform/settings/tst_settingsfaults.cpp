// The settings file changed, taken away, locked out or damaged by others while
// the program runs, and a writer killed in the middle of its writes: the
// program keeps running, reads what is there, and never loses a value of the
// user's that it could not read.
#include "app/application.h"
#include "programfixture.h"
#include "settings/settingsstore.h"
#include "stderrcapture.h"
#include "unprivileged.h"
#include "windows/frmoptionsmenu.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using Values = QMap<QString, QString>;

namespace {

// "Alliesspw=12" is a key of the section "Settings"; "Other/name=x" keeps its
// own section.
Values values(const QStringList &pairs)
{
    Values result;
    for (const QString &pair : pairs) {
        const QString key = pair.section(u'=', 0, 0);
        result.insert(key.contains(u'/') ? key : QStringLiteral("Settings/") + key,
                      pair.section(u'=', 1));
    }
    return result;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void expectMessage(const char *pattern)
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString::fromLatin1(pattern)));
}

// How many lines of standard error say that the settings file cannot be read
// or written (said once per file), as "cannot be read" or "cannot be written".
int linesSaying(const QStringList &lines, const char *what)
{
    const QString said = QString::fromLatin1(what) + u';';
    return int(std::count_if(lines.cbegin(), lines.cend(), [&](const QString &line) {
        return line.startsWith(u"Vorlent: the settings file ") && line.contains(said);
    }));
}

} // namespace

class TestSettingsFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The other program, where that user can run it.
        writerCopy = std::make_unique<UnprivilegedCopy>(
            QCoreApplication::applicationDirPath(), QStringList{QStringLiteral("settingswriter")});
        QVERIFY2(writerCopy->error().isEmpty(), qPrintable(writerCopy->error()));
        // Permissions mean nothing to root; everything below runs as a user.
        permissionsHold = giveUpRoot();
        setUpApplication(*qApp);
    }

    void init()
    {
        program = std::make_unique<ProgramFixture>();
        // Every message of the store is expected by the test that causes it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("settings file")));
    }

    void cleanup()
    {
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        program.reset();
    }

    void changedByAnotherProgram_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<Values>("expected");

        QTest::newRow("rewritten with other values")
            << "rewrite" << QByteArray("[Settings]\nAlliesspw=12\nAxisspw=34\nCheck1=1\n")
            << values({"Alliesspw=12", "Axisspw=31", "Check1=1"});
        QTest::newRow("keys added")
            << "rewrite"
            << QByteArray("[Settings]\nAlliesspw=12\nAxisspw=30\nCheck1=0\nCheck3=0\ntcheck=7\n")
            << values({"Alliesspw=12", "Axisspw=31", "Check1=0", "Check3=0", "tcheck=7"});
        QTest::newRow("section appended")
            << "append" << QByteArray("[Other]\nname=value\n")
            << values({"Alliesspw=20", "Axisspw=31", "Check1=0", "Other/name=value"});
        QTest::newRow("another process through the store")
            << "process" << QByteArray("Alliesspw=12 Check3=0")
            << values({"Alliesspw=12", "Axisspw=31", "Check1=0", "Check3=0"});
    }

    // Reads see the other program's values, and the next write keeps every
    // value that it does not write, as the other program left it.
    void changedByAnotherProgram()
    {
        QFETCH(QString, how);
        QFETCH(QByteArray, change);
        WriteSetting(SettingKeys::Alliesspw, QStringLiteral("20"));
        WriteSetting(SettingKeys::Axisspw, QStringLiteral("30"));
        WriteSetting(SettingKeys::Check1, QStringLiteral("0"));
        QCOMPARE(ReadSetting(SettingKeys::Alliesspw), QStringLiteral("20"));

        if (how == u"rewrite")
            otherProgramWrites(change);
        else if (how == u"append")
            otherProgramWrites(fileBytes(filePath()) + change);
        else
            QVERIFY(runWriter(QString::fromLatin1(change).split(u' ')));

        QFETCH(Values, expected);
        QCOMPARE(ReadSetting(SettingKeys::Alliesspw),
                 expected.value(QStringLiteral("Settings/Alliesspw")));
        QCOMPARE(ReadSetting(SettingKeys::Check3),
                 expected.value(QStringLiteral("Settings/Check3"), QStringLiteral("1")));
        WriteSetting(SettingKeys::Axisspw, QStringLiteral("31"));
        QCOMPARE(inFile(), expected);
    }

    void deleted_data()
    {
        QTest::addColumn<bool>("wholeFolder");
        QTest::newRow("file") << false;
        QTest::newRow("folder") << true;
    }

    // The next write makes a good file again with what is written from then
    // on; until then reads give the defaults.
    void deleted()
    {
        QFETCH(bool, wholeFolder);
        WriteSetting(SettingKeys::Alliesspw, QStringLiteral("20"));
        WriteSetting(SettingKeys::Check1, QStringLiteral("0"));
        QCOMPARE(ReadSetting(SettingKeys::Check1), QStringLiteral("0"));

        QVERIFY(wholeFolder ? QDir(folder()).removeRecursively() : QFile::remove(filePath()));
        QCOMPARE(ReadSetting(SettingKeys::Check1), QStringLiteral("1"));
        WriteSetting(SettingKeys::Axisspw, QStringLiteral("31"));
        QCOMPARE(ReadSetting(SettingKeys::Alliesspw), QStringLiteral("25"));
        QCOMPARE(ReadSetting(SettingKeys::Axisspw), QStringLiteral("31"));
        QCOMPARE(inFile(), values({"Axisspw=31"}));
    }

    void cannotBeReadOrWritten_data()
    {
        QTest::addColumn<bool>("wholeFolder");
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("readBefore");
        QTest::addColumn<bool>("changedBefore");
        QTest::addColumn<QString>("readWhileLocked");

        const int none = 0;
        const int readOnly = int(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        QTest::newRow("read-only file") << false << readOnly << true << false << "20";
        QTest::newRow("read-only file changed by another program")
            << false << readOnly << true << true << "12";
        QTest::newRow("unreadable file, read before") << false << none << true << false << "20";
        QTest::newRow("unreadable file changed by another program")
            << false << none << true << true << "25";
        QTest::newRow("unreadable from the start") << false << none << false << false << "25";
        QTest::newRow("folder that cannot be searched, file changed")
            << true << none << true << true << "25";
    }

    // The program keeps running and never replaces a file that it cannot
    // read or write. What it wrote meanwhile is read back from memory and
    // lands with the next write once the file can take it; a default that
    // stood in for a value it could not read never lands over that value.
    void cannotBeReadOrWritten()
    {
        QFETCH(bool, wholeFolder);
        QFETCH(int, permissions);
        QFETCH(bool, readBefore);
        QFETCH(bool, changedBefore);
        QFETCH(QString, readWhileLocked);
        if (!permissionsHold)
            QSKIP("root reads and writes every file");

        program->settings.writeFile("[Settings]\nAlliesspw=20\nAxisspw=30\nCheck1=0\n");
        if (readBefore)
            QCOMPARE(ReadSetting(SettingKeys::Alliesspw), QStringLiteral("20"));
        if (changedBefore)
            otherProgramWrites("[Settings]\nAlliesspw=12\nAxisspw=34\nCheck1=0\n");
        const QByteArray bytes = fileBytes(filePath());
        const QString locked = wholeFolder ? folder() : filePath();
        QVERIFY(QFile::setPermissions(locked, QFile::Permissions::fromInt(permissions)));

        const bool defaults = readWhileLocked == SettingKeys::Alliesspw.defaultText;
        StderrCapture said;
        // As the options window loads: it reads, then writes back what it read.
        QCOMPARE(ReadSetting(SettingKeys::Alliesspw), readWhileLocked);
        WriteSetting(SettingKeys::Alliesspw, readWhileLocked);
        // A change of the user's, and a change that goes back to a default.
        WriteSetting(SettingKeys::Check2, QStringLiteral("0"));
        WriteSetting(SettingKeys::Check1, QStringLiteral("1"));
        QCOMPARE(ReadSetting(SettingKeys::Check2), QStringLiteral("0"));
        QCOMPARE(ReadSetting(SettingKeys::Check1), QStringLiteral("1"));
        const QStringList lines = said.lines();
        QCOMPARE(linesSaying(lines, "cannot be read"), defaults ? 1 : 0);
        QCOMPARE(linesSaying(lines, "cannot be written"), 1);

        const QFile::Permissions writable =
            wholeFolder ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                        : QFile::ReadOwner | QFile::WriteOwner;
        QVERIFY(QFile::setPermissions(locked, writable));
        QCOMPARE(fileBytes(filePath()), bytes);

        WriteSetting(SettingKeys::tcheck, QStringLiteral("3"));
        const QString allies = changedBefore ? QStringLiteral("12") : QStringLiteral("20");
        const QString axis = changedBefore ? QStringLiteral("34") : QStringLiteral("30");
        QCOMPARE(inFile(), values({"Alliesspw=" + allies, "Axisspw=" + axis, "Check1=1", "Check2=0",
                                   "tcheck=3"}));
        QCOMPARE(ReadSetting(SettingKeys::Alliesspw), allies);
    }

    // The options window loads while the file cannot be read and shows the
    // defaults; "Save" then lands only what the user changed, once it can.
    void optionsSavedWhileTheFileCannotBeRead()
    {
        if (!permissionsHold)
            QSKIP("root reads and writes every file");
        program->settings.writeFile("[Settings]\nAlliesspw=20\nAxisspw=35\nCheck1=0\n");
        QVERIFY(QFile::setPermissions(filePath(), {}));
        StderrCapture said;

        frmOptionsmenu *options = form<frmOptionsmenu>();
        QCOMPARE(options->txtAlliesSpawndef->text(), QStringLiteral("25"));
        QCOMPARE(options->Check1->value(), 1);
        options->Check2->setChecked(false);
        options->Saveoptions->click();
        const QStringList lines = said.lines();
        QCOMPARE(linesSaying(lines, "cannot be read"), 1);
        QCOMPARE(linesSaying(lines, "cannot be written"), 1);

        QVERIFY(QFile::setPermissions(filePath(), QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(inFile(), values({"Alliesspw=20", "Axisspw=35", "Check1=0"}));
        program->windows.show<frmOptionsmenu>();
        options->Saveoptions->click();
        QCOMPARE(inFile(), values({"Alliesspw=20", "Axisspw=35", "Check1=0", "Check2=0"}));
    }

    // Once the key has been read from the file again, its default is a
    // value like any other: the user may choose it.
    void aDefaultChosenAfterTheFileIsReadableLands()
    {
        if (!permissionsHold)
            QSKIP("root reads and writes every file");
        program->settings.writeFile("[Settings]\nAlliesspw=20\n");
        QVERIFY(QFile::setPermissions(filePath(), {}));
        StderrCapture said;
        QCOMPARE(ReadSetting(SettingKeys::Alliesspw), QStringLiteral("25"));
        QCOMPARE(ReadSetting(SettingKeys::Axisspw), QStringLiteral("30"));
        QCOMPARE(linesSaying(said.lines(), "cannot be read"), 1);

        QVERIFY(QFile::setPermissions(filePath(), QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(ReadSetting(SettingKeys::Alliesspw), QStringLiteral("20"));
        WriteSetting(SettingKeys::Alliesspw, QStringLiteral("25"));
        QCOMPARE(inFile(), values({"Alliesspw=25"}));
    }

    void filledWithGarbage_data()
    {
        QTest::addColumn<QByteArray>("garbage");
        QTest::addColumn<Values>("readable");

        QByteArray random(4096, '\0');
        QRandomGenerator generator(20240611);
        for (char &byte : random)
            byte = char(generator.bounded(256));
        QTest::newRow("random bytes") << random << Values{};
        QTest::newRow("NUL bytes") << QByteArray(4096, '\0') << Values{};
        QTest::newRow("INI cut off in a key")
            << QByteArray("[Settings]\nAlliesspw=12\nAxi") << values({"Alliesspw=12"});
        QTest::newRow("INI cut off in the section header") << QByteArray("[Sett") << Values{};
        QTest::newRow("a line of a megabyte")
            << "[Settings]\nAlliesspw=12\n" + QByteArray(1 << 20, 'x') + "\nAxisspw=34\n"
            << values({"Alliesspw=12", "Axisspw=34"});
    }

    // Garbage that replaces the file while the program runs is read for what
    // it holds, kept aside before the next write, and replaced by a good file.
    void filledWithGarbage()
    {
        QFETCH(QByteArray, garbage);
        QFETCH(Values, readable);
        WriteSetting(SettingKeys::Alliesspw, QStringLiteral("20"));
        QCOMPARE(ReadSetting(SettingKeys::Alliesspw), QStringLiteral("20"));

        otherProgramWrites(garbage);
        QCOMPARE(ReadSetting(SettingKeys::Alliesspw),
                 readable.value(QStringLiteral("Settings/Alliesspw"), QStringLiteral("25")));
        expectMessage("cannot be read; it is kept as");
        WriteSetting(SettingKeys::Check1, QStringLiteral("0"));

        QCOMPARE(fileBytes(filePath() + QStringLiteral(".unreadable")), garbage);
        Values expected = readable;
        expected.insert(QStringLiteral("Settings/Check1"), QStringLiteral("0"));
        // Whatever else the garbage read as lies outside the section.
        Values section = inFile();
        section.removeIf([](const auto &item) { return !item.key().startsWith(u"Settings/"); });
        QCOMPARE(section, expected);
    }

    // A writer killed at any moment leaves the file as it was before one of
    // its writes or after it: every key is there, with its old or its new
    // text, and never a part of a file.
    void killedWhileWriting()
    {
        for (const SettingKey &key : SettingKeys::all)
            WriteSetting(key, QStringLiteral("old"));
        Values before = inFile();

        for (int round = 0; round < 50; ++round) {
            QProcess writer;
            startWriter(writer, {QStringLiteral("--burst")});
            // Its first write is done; the kill falls anywhere in the next few.
            QVERIFY2(writer.waitForReadyRead(10000), "the writer cannot write");
            QThread::usleep(QRandomGenerator::global()->bounded(25000));
            writer.kill();
            QVERIFY(writer.waitForFinished(10000));

            Values written = before;
            const QList<QByteArray> lines = writer.readAllStandardOutput().split('\n');
            const qsizetype count = lines.size() - 1;
            for (qsizetype i = 0; i < count; ++i)
                written.insert(values({QString::fromUtf8(lines[i])}));
            // The write that was under way when the kill came may have landed.
            Values next = written;
            const QString key = QStringLiteral("Settings/") +
                                SettingKeys::all[count % SettingKeys::all.size()].name.toString();
            next.insert(key,
                        next.value(key) == u"old" ? QStringLiteral("new") : QStringLiteral("old"));

            const Values now = inFile();
            QVERIFY2(now == written || now == next,
                     qPrintable(QStringLiteral("round %1 after %2 writes").arg(round).arg(count)));
            before = now;
        }

        // A later run writes as ever, and no lock is left behind it.
        QVERIFY(runWriter({QStringLiteral("Check1=later")}));
        before.insert(QStringLiteral("Settings/Check1"), QStringLiteral("later"));
        QCOMPARE(inFile(), before);
        const QStringList locks =
            filesLeft().filter(QRegularExpression(QStringLiteral("\\.lock(\\.rmlock)*$")));
        QVERIFY2(locks.isEmpty(), qPrintable(locks.join(u' ')));
    }

    void leftoversOfAKilledWriter_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QStringList>("left");

        const QStringList file{"Vorlent.conf"};
        QTest::newRow("lock without its owner written")
            << QStringList{"Vorlent.conf.lock"} << QStringList{"empty"} << file;
        QTest::newRow("lock of a process that is gone")
            << QStringList{"Vorlent.conf.lock"} << QStringList{"dead"} << file;
        QTest::newRow("lock of a process that is gone, its removal without owner")
            << QStringList{"Vorlent.conf.lock", "Vorlent.conf.lock.rmlock"}
            << QStringList{"dead", "empty"} << file;
        // Such a copy is never read; it is left as it is.
        QTest::newRow("temporary file of an unfinished write")
            << QStringList{"Vorlent.conf.k3Xq9Z"} << QStringList{"partial"}
            << QStringList{"Vorlent.conf", "Vorlent.conf.k3Xq9Z"};
    }

    // What a writer killed at the wrong moment leaves beside the file keeps no
    // later run from writing.
    void leftoversOfAKilledWriter()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, kinds);
        WriteSetting(SettingKeys::Alliesspw, QStringLiteral("20"));
        for (qsizetype i = 0; i < names.size(); ++i) {
            QFile file(QDir(folder()).filePath(names[i]));
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (kinds[i] == u"dead")
                file.write(lockOfAProcessThatIsGone());
            else if (kinds[i] == u"partial")
                file.write("[Settings]\nAlliessp");
        }

        QVERIFY(runWriter({QStringLiteral("Check1=0")}));
        QCOMPARE(inFile(), values({"Alliesspw=20", "Check1=0"}));
        QTEST(filesLeft(), "left");
    }

    // A lock that a live writer has just made, before it wrote its owner into
    // it, is waited for and never taken away from under it.
    void aLockBeingMadeIsWaitedFor()
    {
        WriteSetting(SettingKeys::Alliesspw, QStringLiteral("20"));
        const QByteArray lockPath = QFile::encodeName(filePath() + QStringLiteral(".lock"));
        const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL, 0644);
        QVERIFY(lock >= 0);
        QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);

        QProcess writer;
        startWriter(writer, {QStringLiteral("Check1=0")});
        QVERIFY(!writer.waitForFinished(300));
        QCOMPARE(inFile(), values({"Alliesspw=20"}));

        // Its owner is done and takes the lock away, as QLockFile does.
        ::unlink(lockPath.constData());
        ::close(lock);
        QVERIFY(writer.waitForFinished(10000));
        QCOMPARE(inFile(), values({"Alliesspw=20", "Check1=0"}));
    }

private:
    QString filePath() const { return program->settings.filePath(); }
    QString folder() const { return QFileInfo(filePath()).path(); }

    QStringList filesLeft() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // Another program puts these bytes into the file. QSettings tells a
    // changed file by its size and its modification time in milliseconds, so
    // the new file gets a time of its own, as a later write would.
    void otherProgramWrites(const QByteArray &bytes) const
    {
        const QDateTime before = QFileInfo(filePath()).lastModified();
        program->settings.writeFile(bytes);
        QFile file(filePath());
        if (before.isValid() && file.open(QIODevice::Append))
            file.setFileTime(before.addSecs(-60), QFileDevice::FileModificationTime);
    }

    // Every key of the file as a fresh parse of it sees it; a file that does
    // not parse cleanly fails the test.
    Values inFile() const
    {
        const QString copy = QDir(program->settings.folderPath())
                                 .filePath(QStringLiteral("parsed-%1.ini").arg(++parses));
        if (!QFile::copy(filePath(), copy))
            return {{QStringLiteral("no file"), filePath()}};
        QSettings file(copy, QSettings::IniFormat);
        Values result;
        for (const QString &key : file.allKeys())
            result.insert(key, file.value(key).toString());
        if (file.status() != QSettings::NoError)
            return {{QStringLiteral("does not parse"), filePath()}};
        return result;
    }

    void startWriter(QProcess &writer, const QStringList &arguments) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), program->settings.folderPath());
        writer.setProcessEnvironment(environment);
        writer.start(writerCopy->filePath(QStringLiteral("settingswriter")), arguments);
    }

    // Runs the writer to its end; false if it did not finish its writes soon.
    bool runWriter(const QStringList &arguments) const
    {
        QProcess writer;
        startWriter(writer, arguments);
        if (!writer.waitForFinished(10000)) {
            writer.kill();
            writer.waitForFinished();
            return false;
        }
        return writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0;
    }

    // A lock file as QLockFile writes it, of a process that has ended.
    QByteArray lockOfAProcessThatIsGone() const
    {
        QProcess ended;
        startWriter(ended, {});
        if (!ended.waitForStarted())
            return {};
        const qint64 pid = ended.processId();
        ended.waitForFinished();

        const QString ownPath =
            QDir(program->settings.folderPath()).filePath(QStringLiteral("own.lock"));
        QLockFile own(ownPath);
        own.lock();
        const QByteArray contents = fileBytes(ownPath);
        own.unlock();
        return QByteArray::number(pid) + contents.mid(contents.indexOf('\n'));
    }

    std::unique_ptr<UnprivilegedCopy> writerCopy;
    std::unique_ptr<ProgramFixture> program;
    bool permissionsHold = false;
    mutable int parses = 0;
};

QTEST_MAIN(TestSettingsFaults)
#include "tst_settingsfaults.moc"
