// The data files that the build puts beside the executables: sound cues the
// output can play and that sound the moment they are played, and text files
// in the format the viewers read.
#include "countdown/cue.h"
#include "platform/programfolder.h"

#include <QFile>
#include <QTest>
#include <QtEndian>
#include <cstring>

namespace {

QStringList dataFiles(const QString &suffix)
{
    QStringList names;
    for (const QString &name : QStringLiteral(VORLENT_DATA_FILES).split(u','))
        if (name.endsWith(suffix))
            names.append(name);
    return names;
}

quint32 le32(const QByteArray &bytes, qsizetype at)
{
    quint32 value;
    std::memcpy(&value, bytes.constData() + at, 4);
    return qFromLittleEndian(value);
}

quint16 le16(const QByteArray &bytes, qsizetype at)
{
    quint16 value;
    std::memcpy(&value, bytes.constData() + at, 2);
    return qFromLittleEndian(value);
}

} // namespace

class TestDataFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listed();
    void soundFiles_data();
    void soundFiles();
    void textFiles_data();
    void textFiles();
};

// A sound file for every cue of the program, and no other.
void TestDataFiles::listed()
{
    QStringList cueFiles;
    for (Cue cue : allCues)
        cueFiles << cueFileName(cue).mid(1).toString();
    QStringList soundFiles = dataFiles(QStringLiteral(".wav"));
    cueFiles.sort();
    soundFiles.sort();
    QCOMPARE(soundFiles, cueFiles);
    QCOMPARE(dataFiles(QStringLiteral(".txt")).size(), 2);
}

void TestDataFiles::soundFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("longestSeconds");
    for (const QString &name : dataFiles(QStringLiteral(".wav"))) {
        // The dings of consecutive seconds must not run into each other, and
        // the klaxon at 5 s must be over before the ding at 3 s. The hotkeys'
        // on and off are a blip.
        const double longest = name == u"Ding.wav"                          ? 0.7
                               : name == u"Klaxon.wav"                      ? 2.0
                               : name.startsWith(QStringLiteral("Hotkeys")) ? 0.3
                                                                            : 3.0;
        QTest::newRow(qPrintable(name)) << name << longest;
    }
}

// The cues are plain RIFF WAVE files with a 16-byte format chunk, 16-bit PCM
// at a common rate, the smallest that the output uploads as they are.
void TestDataFiles::soundFiles()
{
    QFETCH(QString, name);
    QFETCH(double, longestSeconds);

    QFile file(programFile(programFolder(), u'\\' + name));
    QVERIFY2(file.open(QIODevice::ReadOnly),
             qPrintable(file.fileName() + QStringLiteral(": missing")));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.size() > 44);
    QCOMPARE(bytes.left(4), QByteArray("RIFF"));
    QCOMPARE(bytes.mid(8, 4), QByteArray("WAVE"));
    QCOMPARE(qsizetype(le32(bytes, 4)) + 8, bytes.size());

    qsizetype format = -1;
    qsizetype data = -1;
    quint32 dataSize = 0;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = le32(bytes, at + 4);
        if (id == "fmt ") {
            QCOMPARE(size, 16u);
            format = at + 8;
        } else if (id == "data") {
            data = at + 8;
            dataSize = size;
        }
        at += 8 + size + (size & 1);
    }
    QVERIFY2(format > 0 && data > format, "no format chunk before the data chunk");
    QVERIFY(data + dataSize <= bytes.size());

    const quint16 tag = le16(bytes, format);
    const quint16 channels = le16(bytes, format + 2);
    const quint32 rate = le32(bytes, format + 4);
    const quint16 bits = le16(bytes, format + 14);
    QCOMPARE(tag, quint16(1));
    QVERIFY(channels == 1 || channels == 2);
    QVERIFY(rate == 44100 || rate == 48000);
    QCOMPARE(bits, quint16(16));
    QCOMPARE(le16(bytes, format + 12), quint16(channels * 2));

    const qsizetype samples = dataSize / 2;
    QVERIFY2(samples > 0, "no sound in the file");
    QVERIFY2(double(samples) / channels / rate <= longestSeconds,
             qPrintable(QStringLiteral("lasts %1 s").arg(double(samples) / channels / rate)));

    // Sounds within its first 5 ms: a sample at -40 dBFS or louder.
    const qsizetype onset = qMin(samples, qsizetype(rate / 200 * channels));
    int peak = 0;
    for (qsizetype i = 0; i < onset; ++i)
        peak = qMax(peak, qAbs(int(qint16(le16(bytes, data + 2 * i)))));
    QVERIFY2(peak >= 328, qPrintable(QStringLiteral("silent start (peak %1)").arg(peak)));
}

void TestDataFiles::textFiles_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : dataFiles(QStringLiteral(".txt")))
        QTest::newRow(qPrintable(name)) << name;
}

// Plain ASCII, every line ended by CR LF, the last one too.
void TestDataFiles::textFiles()
{
    QFETCH(QString, name);

    QFile file(programFile(programFolder(), u'\\' + name));
    QVERIFY2(file.open(QIODevice::ReadOnly),
             qPrintable(file.fileName() + QStringLiteral(": missing")));
    const QByteArray text = file.readAll();
    QVERIFY(!text.isEmpty());
    QVERIFY(text.endsWith("\r\n"));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar c = uchar(text[i]);
        QVERIFY2(c < 0x80, qPrintable(QStringLiteral("not ASCII at byte %1").arg(i)));
        if (c == '\r')
            QVERIFY2(i + 1 < text.size() && text[i + 1] == '\n',
                     qPrintable(QStringLiteral("lone CR at byte %1").arg(i)));
        if (c == '\n')
            QVERIFY2(i > 0 && text[i - 1] == '\r',
                     qPrintable(QStringLiteral("lone LF at byte %1").arg(i)));
    }
}

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
