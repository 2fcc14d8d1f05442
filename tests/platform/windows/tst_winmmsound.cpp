// The winmm output on Windows, with the real PlaySound (under Wine it plays
// into the test command's null sink): cues of every data file play, a
// missing or unplayable file is silent and said once, and a file changed on
// disk is decoded anew.

#include "platform/programfolder.h"
#include "platform/sound/mdlplayanduse.h"
#include "stderrcapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestWinmmSound : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { output = createSystemSoundOutput(); }
    void cleanupTestCase() { output.reset(); }

    void dataFilesPlaySilently()
    {
        StderrCapture capture;
        const QStringList cues = QDir(programFolder()).entryList({QStringLiteral("*.wav")});
        QVERIFY(cues.size() >= 19);
        for (const QString &cue : cues) {
            output->preload(programFile(programFolder(), cue));
            output->play(programFile(programFolder(), cue));
        }
        QCOMPARE(capture.lines(), QStringList());
    }

    void faultyFilesAreSaidOnce_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing") << QByteArray() << "cannot be read";
        QTest::newRow("not a WAV file") << QByteArray("MThd, a MIDI file") << "it is not a WAV file";
    }
    void faultyFilesAreSaidOnce()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, said);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Broken.wav"));
        if (!bytes.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        StderrCapture capture;
        output->preload(path);
        output->play(path);
        output->play(path);
        const QStringList lines = capture.lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(said), qPrintable(lines.first()));
        QVERIFY(lines.first().contains(QDir::toNativeSeparators(path)));
    }

    // A cue file replaced by a good one plays without a word.
    void aRepairedFileIsReadAgain()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Repaired.wav"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not yet");
        }
        StderrCapture capture;
        output->play(path);
        QFile::remove(path);
        QVERIFY(QFile::copy(programFile(programFolder(), u"Ding.wav"), path));
        output->play(path);
        QCOMPARE(capture.lines().size(), 1);
    }

private:
    std::unique_ptr<SoundOutput> output;
};

QTEST_GUILESS_MAIN(TestWinmmSound)
#include "tst_winmmsound.moc"
