#include "platform/sound/wavfile.h"

#include <QtEndian>

namespace {

constexpr quint16 PcmFormat = 1;
constexpr int MaxChannels = 32; // what the sound server accepts at most
constexpr int MaxSampleRate = 384000;

quint16 le16(const char *at)
{
    return qFromLittleEndian<quint16>(at);
}

quint32 le32(const char *at)
{
    return qFromLittleEndian<quint32>(at);
}

} // namespace

std::optional<WavSound> readWav(const QByteArray &file)
{
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return std::nullopt;

    std::optional<WavSound> format;
    qsizetype at = 12;
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const qint64 size = le32(file.constData() + at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > file.size())
                return std::nullopt;
            const char *fmt = file.constData() + body;
            WavSound sound;
            sound.channels = le16(fmt + 2);
            sound.sampleRate = int(le32(fmt + 4));
            sound.bitsPerSample = le16(fmt + 14);
            if (le16(fmt) != PcmFormat || (sound.bitsPerSample != 8 && sound.bitsPerSample != 16) ||
                sound.channels < 1 || sound.channels > MaxChannels || sound.sampleRate < 1 ||
                sound.sampleRate > MaxSampleRate)
                return std::nullopt;
            format = sound;
        } else if (id == "data") {
            if (!format)
                return std::nullopt;
            const qint64 available = std::min<qint64>(size, file.size() - body);
            const int frameBytes = format->channels * format->bitsPerSample / 8;
            format->samples = file.mid(body, available - available % frameBytes);
            if (format->samples.isEmpty())
                return std::nullopt;
            return format;
        }
        // Chunks are padded to an even length.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}
