// The program's own WAV decoder: every ordinary format that sox writes reads
// back as sox's own 16-bit rendering of it, sample for sample; files that
// hold no playable sound say why; and the decoded sound written out as a WAV
// file reads back as itself.

#include "platform/sound/riffwave.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

namespace {

// VORLENT_WAVE_DIR must be a string literal set by the build, since it is joined to the "/%1" at
// compile time. An unreadable file aborts the run instead of giving an empty array, because
// formatsDecodeAsSoxRendersThem reads at offset 20 without checking the size.
QByteArray waveBytes(const QString &name)
{
    QFile file(QStringLiteral(VORLENT_WAVE_DIR "/%1").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

// The first two channels of interleaved 16-bit samples.
QByteArray frontChannels(const QByteArray &samples, int channels)
{
    if (channels <= 2)
        return samples;
    QByteArray front;
    // A frame takes 2 bytes per channel, so four channels step by 8 bytes and the first 4 of each
    // step are kept. The bound leaves out an incomplete last frame.
    for (qsizetype at = 0; at + 2 * channels <= samples.size(); at += 2 * channels)
        front += samples.mid(at, 4);
    return front;
}

// The id must have at least four characters, as exactly four bytes are copied; "fmt " therefore
// needs its trailing space.
QByteArray chunk(const char *id, const QByteArray &body)
{
    QByteArray bytes(id, 4);
    char size[4];
    qToLittleEndian<quint32>(quint32(body.size()), size);
    // The explicit length keeps the zero bytes that a small size contains; without it the array
    // would end at the first of them.
    bytes += QByteArray(size, 4) + body;
    // The size field, already written, does not count the pad byte: the body "odd" is announced as
    // 3 bytes, yet the chunk takes 8 + 3 + 1 = 12.
    if (body.size() % 2)
        bytes += '\0';
    return bytes;
}

QByteArray riff(const QByteArray &chunks)
{
    char size[4];
    // The size covers "WAVE" and the chunks but not the 8 bytes before them: a format chunk of 24
    // bytes alone gives 28.
    qToLittleEndian<quint32>(quint32(4 + chunks.size()), size);
    return "RIFF" + QByteArray(size, 4) + "WAVE" + chunks;
}

// A "fmt " chunk of 16-bit PCM.
QByteArray pcm16Format(int channels, int rate)
{
    QByteArray body(16, '\0');
    qToLittleEndian<quint16>(1, body.data());
    qToLittleEndian<quint16>(quint16(channels), body.data() + 2);
    qToLittleEndian<quint32>(quint32(rate), body.data() + 4);
    // Bytes per second, then bytes per frame: 2 channels at 8000 Hz give 32000 and 4.
    qToLittleEndian<quint32>(quint32(rate * channels * 2), body.data() + 8);
    qToLittleEndian<quint16>(quint16(channels * 2), body.data() + 12);
    qToLittleEndian<quint16>(16, body.data() + 14);
    return chunk("fmt ", body);
}

} // namespace

class TestRiffWave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatsDecodeAsSoxRendersThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("extensible");
        QTest::newRow("8-bit unsigned PCM") << "pcm8" << false;
        QTest::newRow("16-bit PCM") << "pcm16" << false;
        QTest::newRow("24-bit PCM, extensible header") << "pcm24" << true;
        QTest::newRow("24-bit PCM, plain header") << "pcm24plain" << false;
        QTest::newRow("32-bit PCM") << "pcm32" << true;
        QTest::newRow("32-bit float") << "float32" << false;
        QTest::newRow("64-bit float") << "float64" << false;
        QTest::newRow("A-law") << "alaw" << false;
        QTest::newRow("mu-law") << "mulaw" << false;
        QTest::newRow("four channels: the front two") << "pcm16quad" << true;
    }
    void formatsDecodeAsSoxRendersThem()
    {
        QFETCH(QString, name);
        QFETCH(bool, extensible);
        const QByteArray file = waveBytes(name + QStringLiteral(".wav"));
        // The row tests the header it names.
        QCOMPARE(qFromLittleEndian<quint16>(file.constData() + 20) == 0xfffe, extensible);

        QString problem;
        const std::optional<Pcm16Sound> sound = decodeWave(file, &problem);
        QVERIFY2(sound, qPrintable(problem));
        // The expected sound goes through the same decoder, so this comparison rests on plain
        // 16-bit decoding, which pcm16IsTheFilesSamples checks against the raw bytes.
        const std::optional<Pcm16Sound> expected =
            decodeWave(waveBytes(name + QStringLiteral(".expected.wav")));
        QVERIFY(expected);
        QCOMPARE(sound->sampleRate, 22050);
        QCOMPARE(sound->channels, 2);
        // A quarter of a second; the integer division gives 5512 frames, not 5512.5.
        QCOMPARE(sound->frames(), qint64(22050 / 4));
        QCOMPARE(sound->samples, frontChannels(expected->samples, expected->channels));
    }

    // The 16-bit samples of a plain file are the file's bytes.
    void pcm16IsTheFilesSamples()
    {
        const QByteArray file = waveBytes(QStringLiteral("pcm16.wav"));
        const std::optional<Pcm16Sound> sound = decodeWave(file);
        QVERIFY(sound);
        // This also needs the samples to be the last thing in the file. An empty result would pass
        // here, but it fails the next check, where 0 < 0 is false.
        QVERIFY(file.endsWith(sound->samples));
        QVERIFY(sound->samples.count('\0') < sound->samples.size() / 2); // a tone, not silence
    }

    void filesWithoutPlayableSound_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty") << QByteArray() << "it is not a WAV file";
        QTest::newRow("another RIFF file") << QByteArray("RIFF\4\0\0\0AVI ") << "it is not a WAV file";
        QTest::newRow("no format chunk")
            << riff(chunk("data", QByteArray(8, '\1'))) << "it has no format chunk";
        QTest::newRow("no data chunk") << riff(pcm16Format(1, 8000)) << "it holds no sound";
        QTest::newRow("an empty data chunk")
            << riff(pcm16Format(1, 8000) + chunk("data", {})) << "it holds no sound";
        // A stereo frame takes 4 bytes, so the 3 announced here do not make up one.
        QTest::newRow("less than one frame")
            << riff(pcm16Format(2, 8000) + chunk("data", QByteArray(3, '\1')))
            << "it holds no sound";
        QTest::newRow("IMA ADPCM") << waveBytes(QStringLiteral("adpcm.wav"))
                                   << "its encoding (format 17, 4 bits) is not one that plays";
    }
    void filesWithoutPlayableSound()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, problem);
        QString said;
        QVERIFY(!decodeWave(file, &said));
        QCOMPARE(said, problem);
    }

    // Chunks of odd size are padded; a data chunk that claims more than the
    // file holds gives the whole frames that are there.
    void oddChunksAndShortData()
    {
        const QByteArray samples = QByteArray::fromHex("0100020003000400");
        // A reader that missed the pad byte after "odd" would look for the format chunk one byte
        // too early.
        QByteArray file = riff(chunk("LIST", "odd") + pcm16Format(2, 8000) +
                               chunk("data", samples + QByteArray(8, '\7')));
        // The data chunk still claims 16 bytes but 14 remain: three whole frames, 12 bytes, and
        // half of a fourth. The 8 bytes of samples and four sevens are thus what must come back.
        file.chop(2); // half of the last frame
        const std::optional<Pcm16Sound> sound = decodeWave(file);
        QVERIFY(sound);
        QCOMPARE(sound->samples, samples + QByteArray(4, '\7'));
    }

    void writtenFileReadsBackAsItself()
    {
        const std::optional<Pcm16Sound> sound = decodeWave(waveBytes(QStringLiteral("pcm24.wav")));
        QVERIFY(sound);
        const QByteArray written = waveFileOf(*sound);
        // 44 is the smallest header: 12 bytes of RIFF, 24 of format chunk and 8 of data chunk
        // header, with nothing after the samples.
        QCOMPARE(written.size(), 44 + sound->samples.size());
        const std::optional<Pcm16Sound> again = decodeWave(written);
        QVERIFY(again);
        QCOMPARE(again->channels, sound->channels);
        QCOMPARE(again->sampleRate, sound->sampleRate);
        QCOMPARE(again->samples, sound->samples);
    }
};

QTEST_GUILESS_MAIN(TestRiffWave)
#include "tst_riffwave.moc"
