// The sound file reader that feeds the sound server: what it accepts, what
// it refuses and why, and the samples it hands on.
#include "platform/sound/wavfile.h"

#include <QBuffer>
#include <QTest>
#include <QtEndian>
#include <cstring>

namespace {

// Builds sound files byte by byte in memory and checks what readWav makes of them. The helpers
// nest: le16 and le32 write number fields, chunk wraps a body with its name and size, the format
// helpers describe the samples, and riff puts the header in front. Each row of read_data is one
// file, with either the expected sound or a piece of the expected message, and read runs once per
// row through a QBuffer.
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

// A declared size of 0 means the real size of the body.
QByteArray chunk(const QByteArray &id, const QByteArray &body, quint32 declared = 0)
{
    QByteArray bytes = id + le32(declared ? declared : quint32(body.size())) + body;
    // RIFF chunks start at even offsets, and the padding byte is not counted in the size: "xyz"
    // declares 3 bytes and takes up 4.
    if (body.size() % 2)
        bytes += '\0';
    return bytes;
}

constexpr quint16 Pcm = 1;
constexpr quint16 Float = 3;
constexpr quint16 MuLaw = 7;

// The 16 bytes that every format chunk begins with.
QByteArray formatFields(quint16 format, quint16 channels, quint32 rate, quint16 bits)
{
    // One sample for every channel: 2 channels of 16 bits make 4 bytes, so 44100 frames a second
    // give a byte rate of 176400.
    const quint16 frameBytes = quint16(channels * bits / 8);
    return le16(format) + le16(channels) + le32(rate) + le32(rate * frameBytes) + le16(frameBytes) +
           le16(bits);
}

QByteArray fmt(quint16 format, quint16 channels, quint32 rate, quint16 bits)
{
    return chunk("fmt ", formatFields(format, channels, rate, bits));
}

// WAVE_FORMAT_EXTENSIBLE: the format (PCM or floating point) moves into a
// GUID, beside the bits that are valid and the speakers the channels go to.
QByteArray extensibleFmt(quint16 format, quint16 channels, quint32 rate, quint16 bits)
{
    const QByteArray guidTail = QByteArray::fromHex("000000001000800000aa00389b71");
    const quint32 speakers = channels == 1 ? 0x4 : 0x3; // front centre, or front left and right
    // The 22 counts the bytes after it: 2 for the valid bits, 4 for the speakers, 2 for the format
    // and 14 for the rest of the GUID. With the 16 common bytes and the count itself the body is
    // 40 bytes long.
    return chunk("fmt ", formatFields(0xfffe, channels, rate, bits) + le16(22) + le16(bits) +
                             le32(speakers) + le16(format) + guidTail);
}

QByteArray riff(const QByteArray &chunks)
{
    // The size leaves out the first 8 bytes of the file, but includes the 4 of "WAVE".
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

// The argument's type sets the sample size: 0.25f gives 4 bytes and -0.25, a double, gives 8.
// Bytes are copied in the host's order, which has to be little-endian to match the file.
template <typename T> QByteArray repeated(T sample, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += QByteArray(reinterpret_cast<const char *>(&sample), sizeof sample);
    return bytes;
}

// Half of full scale, as each sample size stores it.
const QByteArray half24 = QByteArray::fromHex("000040");
// Ten mono frames of 16 bits, or five in stereo. Both bytes of a sample are equal, so it reads
// 0x1111 in either byte order.
const QByteArray tenFrames16(QByteArray(20, '\x11'));

// The first sample as a fraction of full scale.
double firstSample(const WavSound &sound)
{
    // Copied with memcpy, since a byte array promises no alignment for wider types. The sound must
    // hold at least one sample; read compares the frame count and the size first.
    if (sound.encoding == WavSound::Encoding::Int16) {
        qint16 value;
        std::memcpy(&value, sound.samples.constData(), sizeof value);
        return value / 32768.0;
    }
    float value;
    std::memcpy(&value, sound.samples.constData(), sizeof value);
    return value;
}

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
    QTest::addColumn<WavSound::Encoding>("encoding");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<double>("first"); // the first sample, of full scale
    QTest::addColumn<QString>("problem");

    using enum WavSound::Encoding;
    const auto playable = [](const char *name, const QByteArray &file, WavSound::Encoding encoding,
                             int channels, int rate, qint64 frames, double first) {
        QTest::newRow(name) << file << true << encoding << channels << rate << frames << first
                            << QString();
    };
    const QByteArray mono16 = fmt(Pcm, 1, 44100, 16);
    playable("16-bit mono", riff(mono16 + chunk("data", tenFrames16)), Int16, 1, 44100, 10,
             0x1111 / 32768.0);
    // Unsigned 8-bit samples have silence at 128, so 0xc0 is (192 - 128) / 128 = 0.5. Four bytes
    // in two channels are two frames.
    playable("8-bit unsigned stereo",
             riff(fmt(Pcm, 2, 22050, 8) + chunk("data", QByteArray::fromHex("c04000ff"))), Int16, 2,
             22050, 2, 0.5);
    // The bytes 00 00 40 are 0x400000 in little-endian order, and 4194304 / 8388608 = 0.5.
    playable("24-bit", riff(fmt(Pcm, 1, 48000, 24) + chunk("data", half24.repeated(4))), Float32, 1,
             48000, 4, 0.5);
    // 2^30 of a full scale of 2^31 is 0.5; four samples in two channels are two frames.
    playable("32-bit", riff(fmt(Pcm, 2, 96000, 32) + chunk("data", repeated<qint32>(1 << 30, 4))),
             Float32, 2, 96000, 2, 0.5);
    playable("32-bit floating point",
             riff(fmt(Float, 2, 44100, 32) + chunk("data", repeated(0.25f, 6))), Float32, 2, 44100,
             3, 0.25);
    playable("64-bit floating point",
             riff(fmt(Float, 1, 44100, 64) + chunk("data", repeated(-0.25, 3))), Float32, 1, 44100,
             3, -0.25);
    // Mu-law stores its bits inverted: 0x80 becomes 0x7f, which is positive with exponent 7 and
    // mantissa 15, so ((15 * 8 + 132) << 7) - 132 = 32124.
    playable("mu-law", riff(fmt(MuLaw, 1, 8000, 8) + chunk("data", "\x80\x80\x80")), Int16, 1, 8000,
             3, 32124 / 32768.0);
    playable("extensible, 16-bit",
             riff(extensibleFmt(Pcm, 2, 44100, 16) + chunk("data", tenFrames16)), Int16, 2, 44100,
             5, 0x1111 / 32768.0);
    playable("extensible, 24-bit",
             riff(extensibleFmt(Pcm, 1, 96000, 24) + chunk("data", half24.repeated(5))), Float32, 1,
             96000, 5, 0.5);
    playable("extensible, floating point",
             riff(extensibleFmt(Float, 1, 48000, 32) + chunk("data", repeated(0.75f, 2))), Float32,
             1, 48000, 2, 0.75);
    // The odd chunk stands before the data, so a reader that forgot its padding byte would look
    // for the next chunk one byte too early.
    playable("other chunks around, one of odd length",
             riff(chunk("LIST", "INFO" + chunk("ISFT", "editor")) + mono16 + chunk("junk", "xyz") +
                  chunk("fact", le32(10)) + chunk("data", tenFrames16) + chunk("id3 ", "tag")),
             Int16, 1, 44100, 10, 0x1111 / 32768.0);
    // The extra field makes the body 18 bytes long. The first sample is "ab", 0x61 then 0x62,
    // which reads 0x6261.
    playable("format chunk longer than 16 bytes",
             riff(chunk("fmt ", formatFields(Pcm, 1, 8000, 16) + le16(0)) + chunk("data", "abcd")),
             Int16, 1, 8000, 2, 0x6261 / 32768.0);
    // The header claims 1000 bytes but 5 follow: two whole frames of 2 bytes, and a last byte that
    // must be dropped.
    playable("data cut short, half a frame at the end",
             riff(mono16 + "data" + le32(1000) + "abcde"), Int16, 1, 44100, 2, 0x6261 / 32768.0);

    // What standard error says is the reader's own words, or libsndfile's.
    const auto refused = [](const char *name, const QByteArray &file, const char *problem) {
        // The sound's values are fillers, since read returns before it compares them. Their types
        // must still match the columns, hence qint64(0).
        QTest::newRow(name) << file << false << Int16 << 0 << 0 << qint64(0) << 0.0
                            << QString::fromLatin1(problem);
    };
    refused("empty file", QByteArray(), "Format not recognised.");
    refused("text", "This is not a sound.\r\n", "Format not recognised.");
    refused("RIFF but not WAVE", "RIFF" + le32(12) + "AVI " + mono16, "Format not recognised.");
    refused("unknown sample encoding", riff(fmt(0x7777, 1, 44100, 16) + chunk("data", tenFrames16)),
            "Malformed 'fmt ' chunk");
    refused("no channels", riff(fmt(Pcm, 0, 44100, 16) + chunk("data", tenFrames16)),
            "Channel count is zero.");
    refused("format chunk too short", riff(chunk("fmt ", "\1\0\1\0") + chunk("data", "ab")),
            "fmt ");
    refused("data before the format", riff(chunk("data", tenFrames16) + mono16), "No 'data' chunk");
    refused("no data chunk", riff(mono16), "No 'data' chunk");
    refused("no samples", riff(mono16 + chunk("data", QByteArray())), "It holds no sound.");
    // A stereo frame of 16 bits needs 4 bytes, and there are 3.
    refused("less than one frame", riff(fmt(Pcm, 2, 44100, 16) + chunk("data", "abc")),
            "It holds no sound.");
    // Files cut short on disk, their headers still claiming the whole.
    const QByteArray whole = riff(mono16 + chunk("data", tenFrames16));
    // The RIFF header takes 12 bytes and the chunk's own header 8, so 10 of the 16 format bytes
    // remain.
    refused("cut inside the format chunk", whole.left(30), "No 'data' chunk");
    // 12 bytes of RIFF header, 24 of format chunk and 8 of data header make 44, so no sample is
    // left.
    refused("cut after the data chunk's header", whole.left(44), "It holds no sound.");
    // One frame more than the sound server keeps.
    refused("too long for the sound server",
            riff(fmt(Pcm, 2, 44100, 16) + chunk("data", QByteArray(LargestSamples + 4, '\0'))),
            "It is too long for the sound server");
}

void TestWavFile::read()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, playable);
    QFETCH(QString, problem);

    QBuffer device(&file);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QString said;
    const std::optional<WavSound> sound = readWav(device, &said);
    QVERIFY2(sound.has_value() == playable, qPrintable(said));
    if (!playable) {
        // A part is enough, as the message may say more around it.
        QVERIFY2(said.contains(problem), qPrintable(said));
        return;
    }
    QTEST(sound->encoding, "encoding");
    QTEST(sound->channels, "channels");
    QTEST(sound->sampleRate, "rate");
    QTEST(sound->frames(), "frames");
    QCOMPARE(sound->samples.size(), sound->frames() * sound->bytesPerFrame());
    QTEST(firstSample(*sound), "first");
}

QTEST_APPLESS_MAIN(TestWavFile)
#include "tst_wavfile.moc"
