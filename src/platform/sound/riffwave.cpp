/*
 * Turns a WAV file held in memory into interleaved 16-bit samples, and puts a WAV header before
 * such samples again. decodeWave walks the chunks up to the data chunk, has readFormat parse the
 * format chunk, and asks sampleBytes whether the encoding is handled and how wide a sample is.
 * That check must come before decoding, because decodeSample and the converters rely on the tag
 * and width they are given. Each converter yields one sample, which decodeWave stores in
 * little-endian order.
 */
#include "riffwave.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

enum FormatTag : quint16
{
    PcmTag = 1,
    FloatTag = 3,
    ALawTag = 6,
    MuLawTag = 7,
    // Not an encoding itself: readFormat replaces it with the tag at the start of the sub-format
    // GUID.
    ExtensibleTag = 0xfffe,
};

// The tail shared by the sub-format GUIDs of the extensible format chunk,
// after the format tag in its first two bytes.
constexpr unsigned char SubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};

struct Format
{
    quint16 tag = 0;
    int channels = 0;
    int sampleRate = 0;
    int blockAlign = 0;
    // Used only in the message that refuses an encoding. The decoding width comes from blockAlign,
    // so 20-bit samples in 3-byte containers are read as 24-bit ones.
    int bitsPerSample = 0;
};

quint16 u16(const char *at)
{
    return qFromLittleEndian<quint16>(at);
}
quint32 u32(const char *at)
{
    return qFromLittleEndian<quint32>(at);
}

qint16 clipped(long value)
{
    return qint16(std::clamp<long>(value, -32768, 32767));
}

// Integer samples of `bytes` bytes, little-endian and left-justified, to 16
// bits, rounded to nearest.
qint16 fromInteger(const char *at, int bytes)
{
    if (bytes == 1) // 8-bit WAV samples are unsigned
        return qint16((int(quint8(at[0])) - 128) << 8);
    qint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= qint64(quint8(at[i])) << (8 * i);
    // Sign-extend from the sample's top bit.
    const int bits = 8 * bytes;
    // Flipping the top bit and subtracting its weight does this without a branch: for 24 bits,
    // 0xffffff becomes 0x7fffff, and minus 0x800000 that is -1.
    value = (value ^ (qint64(1) << (bits - 1))) - (qint64(1) << (bits - 1));
    const int shift = bits - 16;
    // Nothing to round here, and the rounding term below would shift by -1.
    if (shift == 0)
        return qint16(value);
    // Half of the dropped range is added before the shift. The largest 24-bit sample, 8388607,
    // plus 128 and shifted by 8 gives 32768, hence the clipping.
    return clipped(long((value + (qint64(1) << (shift - 1))) >> shift));
}

qint16 fromFloat(double value)
{
    // NaN would pass through std::clamp, and std::lround has no defined result for it.
    if (std::isnan(value))
        return 0;
    // The clamp to 2 keeps even infinities within what lround can return; clipped then does the
    // real limiting. 0.5 gives 16384, and 1.0 gives 32768, which becomes 32767.
    return clipped(std::lround(std::clamp(value, -2.0, 2.0) * 32768.0));
}

qint16 fromALaw(quint8 code)
{
    // A-law stores every other bit inverted. Code 0xd5 becomes 0x80, the smallest positive step,
    // 8; code 0xaa becomes 0xff, so exponent 7 and mantissa 15 give 504 << 6 = 32256.
    code ^= 0x55;
    const int exponent = (code >> 4) & 7;
    const int mantissa = code & 0x0f;
    int magnitude = exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
    return qint16((code & 0x80) ? magnitude : -magnitude);
}

qint16 fromMuLaw(quint8 code)
{
    // Mu-law stores all bits inverted. Code 0xff becomes 0 and decodes to 0x84 - 0x84 = 0; code
    // 0x00 becomes 0xff, so (252 << 7) - 132 = 32124, negative because the top bit is set.
    code = ~code;
    const int exponent = (code >> 4) & 7;
    const int mantissa = code & 0x0f;
    const int magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
    return qint16((code & 0x80) ? -magnitude : magnitude);
}

std::optional<Format> readFormat(const char *chunk, quint32 size, QString &problem)
{
    if (size < 16) {
        problem = QStringLiteral("its format chunk is too short");
        return std::nullopt;
    }
    // The byte rate at offset 8 is skipped. A sample rate of 2^31 or more turns negative here,
    // which decodeWave refuses.
    Format format{u16(chunk), u16(chunk + 2), int(u32(chunk + 4)), u16(chunk + 12),
                  u16(chunk + 14)};
    if (format.tag == ExtensibleTag) {
        // The GUID fills bytes 24 to 39, so the size must be checked before the comparison reads
        // that far.
        if (size < 40 || std::memcmp(chunk + 26, SubFormatTail, sizeof SubFormatTail) != 0) {
            problem = QStringLiteral("its extensible format chunk names an unknown encoding");
            return std::nullopt;
        }
        format.tag = u16(chunk + 24);
    }
    return format;
}

// Bytes per sample of the format, or 0 when it is not one that is decoded.
int sampleBytes(const Format &format)
{
    // Zero channels must be caught first, as the remainder divides by them. A blockAlign of 0
    // yields 0 bytes, which the cases below refuse, so decodeWave never divides by zero.
    if (format.channels <= 0 || format.blockAlign % format.channels != 0)
        return 0;
    const int bytes = format.blockAlign / format.channels;
    switch (format.tag) {
    case PcmTag:
        return bytes >= 1 && bytes <= 4 ? bytes : 0;
    case FloatTag:
        return bytes == 4 || bytes == 8 ? bytes : 0;
    case ALawTag:
    case MuLawTag:
        return bytes == 1 ? 1 : 0;
    default:
        return 0;
    }
}

qint16 decodeSample(const Format &format, const char *at, int bytes)
{
    switch (format.tag) {
    case FloatTag:
        if (bytes == 4) {
            float value;
            const quint32 bits = u32(at);
            std::memcpy(&value, &bits, sizeof value);
            return fromFloat(value);
        } else {
            double value;
            const quint64 bits = qFromLittleEndian<quint64>(at);
            std::memcpy(&value, &bits, sizeof value);
            return fromFloat(value);
        }
    case ALawTag:
        return fromALaw(quint8(at[0]));
    case MuLawTag:
        return fromMuLaw(quint8(at[0]));
    default:
        // Only PCM gets here, since sampleBytes has refused the other tags.
        return fromInteger(at, bytes);
    }
}

} // namespace

std::optional<Pcm16Sound> decodeWave(QByteArrayView file, QString *problem)
{
    QString why;
    const auto fail = [&](const QString &reason) -> std::optional<Pcm16Sound> {
        if (problem)
            *problem = reason;
        return std::nullopt;
    };
    const char *const begin = file.data();
    const qsizetype size = file.size();
    if (size < 12 || std::memcmp(begin, "RIFF", 4) != 0 || std::memcmp(begin + 8, "WAVE", 4) != 0)
        return fail(QStringLiteral("it is not a WAV file"));

    std::optional<Format> format;
    QByteArrayView data;
    // The walk ends at the first data chunk, so a format chunk after it does not count.
    for (qsizetype at = 12; at + 8 <= size;) {
        const quint32 chunkSize = u32(begin + at + 4);
        const qsizetype available = std::min<qsizetype>(chunkSize, size - at - 8);
        const char *const chunk = begin + at + 8;
        if (std::memcmp(begin + at, "fmt ", 4) == 0) {
            format = readFormat(chunk, quint32(available), why);
            if (!format)
                return fail(why);
        } else if (std::memcmp(begin + at, "data", 4) == 0) {
            data = QByteArrayView(chunk, available);
            break;
        }
        // Chunks are padded to an even size.
        at += 8 + qsizetype(chunkSize) + (chunkSize & 1);
    }
    if (!format)
        return fail(QStringLiteral("it has no format chunk"));
    const int bytes = sampleBytes(*format);
    if (bytes == 0 || format->sampleRate <= 0)
        return fail(QStringLiteral("its encoding (format %1, %2 bits) is not one that plays")
                        .arg(format->tag)
                        .arg(format->bitsPerSample));
    // Whole frames only: 10 bytes of 16-bit stereo make 2 frames, and the last 2 bytes are
    // dropped.
    const qint64 frames = data.size() / format->blockAlign;
    if (frames == 0)
        return fail(QStringLiteral("it holds no sound"));
    const int channels = std::min(format->channels, 2);
    // Checked in 64 bits and before the buffer is allocated. Stereo takes 4 bytes a frame, so
    // 4194304 frames just fit.
    if (frames * channels * 2 > LargestPcm16Samples)
        return fail(QStringLiteral("it is too long"));

    Pcm16Sound sound{channels, format->sampleRate, QByteArray(frames * channels * 2, Qt::Uninitialized)};
    char *out = sound.samples.data();
    for (qint64 frame = 0; frame < frames; ++frame) {
        // Stepping by blockAlign passes over the channels that are not kept: with six 16-bit
        // channels, 4 of every 12 bytes are read.
        const char *in = data.data() + frame * format->blockAlign;
        for (int channel = 0; channel < channels; ++channel, out += 2)
            qToLittleEndian<qint16>(decodeSample(*format, in + channel * bytes, bytes), out);
    }
    return sound;
}

QByteArray waveFileOf(const Pcm16Sound &sound)
{
    const quint32 dataSize = quint32(sound.samples.size());
    QByteArray file(44, Qt::Uninitialized);
    char *h = file.data();
    std::memcpy(h, "RIFF", 4);
    // The size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the samples.
    qToLittleEndian<quint32>(36 + dataSize, h + 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, h + 16);
    qToLittleEndian<quint16>(PcmTag, h + 20);
    qToLittleEndian<quint16>(quint16(sound.channels), h + 22);
    qToLittleEndian<quint32>(quint32(sound.sampleRate), h + 24);
    // Bytes per second: 44100 Hz in stereo gives 176400.
    qToLittleEndian<quint32>(quint32(sound.sampleRate * sound.channels * 2), h + 28);
    qToLittleEndian<quint16>(quint16(sound.channels * 2), h + 32);
    qToLittleEndian<quint16>(16, h + 34);
    std::memcpy(h + 36, "data", 4);
    qToLittleEndian<quint32>(dataSize, h + 40);
    return file + sound.samples;
}
