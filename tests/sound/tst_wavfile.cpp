// The WAV reader that feeds the sound server: what it accepts, what it
// refuses, and the samples it hands on.
#include "platform/sound/wavfile.h"

#include <QTest>
#include <QtEndian>

namespace {

QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// An odd body gets a padding byte that the size field does not count: "xyz" declares 3 but takes 8
// + 3 + 1 = 12 bytes.
QByteArray chunk(const QByteArray &id, const QByteArray &body, quint32 declared = 0)
{
    QByteArray bytes = id + le32(declared ? declared : quint32(body.size())) + body;
    if (body.size() % 2)
        bytes += '\0';
    return bytes;
}

// Derives the frame size and byte rate from the other fields: 16-bit mono at 44100 gives 2 bytes a
// frame and 88200 bytes a second. The whole chunk is 24 bytes, 8 of header and 16 of body.
QByteArray fmt(quint16 format, quint16 channels, quint32 rate, quint16 bits)
{
    const quint16 frameBytes = quint16(channels * bits / 8);
    return chunk("fmt ", le16(format) + le16(channels) + le32(rate) + le32(rate * frameBytes) +
                             le16(frameBytes) + le16(bits));
}

QByteArray riff(const QByteArray &chunks)
{
    // The size counts "WAVE" and the chunks, but not the 8 bytes of "RIFF" and the size itself.
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

const QByteArray tenFrames16(QByteArray(20, '\x11'));

} // namespace

class TestWavFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data();
    void read();
};

void TestWavFile::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("playable");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QByteArray>("samples");

    const QByteArray mono16 = fmt(1, 1, 44100, 16);
    QTest::newRow("16-bit mono") << riff(mono16 + chunk("data", tenFrames16)) << true << 16 << 1
                                 << 44100 << tenFrames16;
    QTest::newRow("8-bit stereo") << riff(fmt(1, 2, 22050, 8) + chunk("data", "abcdef")) << true
                                  << 8 << 2 << 22050 << QByteArray("abcdef");
    // The LIST body has 7 bytes, so a reader that forgets the padding byte looks for the format
    // chunk one byte too early.
    QTest::newRow("other chunks around, one of odd length")
        << riff(chunk("LIST", "INFOabc") + mono16 + chunk("fact", "xyz") +
                chunk("data", tenFrames16) + chunk("id3 ", "tag"))
        << true << 16 << 1 << 44100 << tenFrames16;
    // mid(8) drops the id and size that fmt() wrote, and two more bytes make the body 18 long.
    QTest::newRow("format chunk longer than 16 bytes")
        << riff(chunk("fmt ", fmt(1, 1, 8000, 16).mid(8) + le16(0)) + chunk("data", "abcd")) << true
        << 16 << 1 << 8000 << QByteArray("abcd");
    // Put together without chunk(), which would pad the data. The header claims 1000 bytes, 5 are
    // there, and with 2 bytes a frame the first 4 are kept.
    QTest::newRow("data cut short, half a frame at the end")
        << riff(mono16 + "data" + le32(1000) + "abcde") << true << 16 << 1 << 44100
        << QByteArray("abcd");

    // The zeros and the empty samples only fill the columns: read() returns before comparing them.
    const auto refused = [](const char *name, const QByteArray &file) {
        QTest::newRow(name) << file << false << 0 << 0 << 0 << QByteArray();
    };
    refused("empty file", QByteArray());
    refused("text", "This is not a sound.\r\n");
    refused("RIFF but not WAVE", "RIFF" + le32(12) + "AVI " + mono16);
    // 20 bytes hold six whole 3-byte frames, so only the sample size can be the reason for
    // refusal.
    refused("24-bit samples", riff(fmt(1, 1, 44100, 24) + chunk("data", tenFrames16)));
    refused("floating-point samples", riff(fmt(3, 1, 44100, 16) + chunk("data", tenFrames16)));
    refused("no channels", riff(fmt(1, 0, 44100, 16) + chunk("data", tenFrames16)));
    refused("no sample rate", riff(fmt(1, 1, 0, 16) + chunk("data", tenFrames16)));
    refused("format chunk too short", riff(chunk("fmt ", "\1\0\1\0") + chunk("data", "ab")));
    refused("data before the format", riff(chunk("data", tenFrames16) + mono16));
    refused("no data chunk", riff(mono16));
    refused("no samples", riff(mono16 + chunk("data", QByteArray())));
    // A 16-bit stereo frame takes 4 bytes, and only 3 are given.
    refused("less than one frame", riff(fmt(1, 2, 44100, 16) + chunk("data", "abc")));
    // Files cut short on disk, their headers still claiming the whole.
    const QByteArray whole = riff(mono16 + chunk("data", tenFrames16));
    // The format body starts at byte 20, after 12 bytes of RIFF header and 8 of chunk header, so
    // 10 of its 16 bytes remain.
    refused("cut inside the format chunk", whole.left(30));
    // 12 + 24 + 8 = 44: the data header is complete, but no sample follows it.
    refused("cut after the data chunk's header", whole.left(44));
}

void TestWavFile::read()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, playable);

    const std::optional<WavSound> sound = readWav(file);
    QCOMPARE(sound.has_value(), playable);
    if (!playable)
        return;
    // QTEST compares with the column of that name, whose type must be exactly the field's.
    QTEST(sound->bitsPerSample, "bits");
    QTEST(sound->channels, "channels");
    QTEST(sound->sampleRate, "rate");
    QTEST(sound->samples, "samples");
}

QTEST_APPLESS_MAIN(TestWavFile)
#include "tst_wavfile.moc"
