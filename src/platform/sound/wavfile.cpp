/*
 * Decodes a sound file into interleaved samples through libsndfile. The library pulls its bytes
 * through callbacks that wrap the QIODevice, which travels as their user pointer. readWav opens
 * the stream, picks 16-bit or floating point samples by the source's format, checks the length
 * before it allocates, and then reads the frames in one call.
 */
#include "platform/sound/wavfile.h"

#include <QIODevice>
#include <algorithm>
#include <memory>
#include <sndfile.h>

namespace {

// libsndfile reads through the device, so that a file and bytes in memory
// read alike.
QIODevice &deviceOf(void *device)
{
    return *static_cast<QIODevice *>(device);
}

sf_count_t deviceLength(void *device)
{
    return deviceOf(device).size();
}

sf_count_t deviceSeek(sf_count_t offset, int whence, void *device)
{
    QIODevice &io = deviceOf(device);
    // SEEK_SET leaves the base at 0; in a device of 100 bytes, SEEK_END with offset -8 gives 92.
    const qint64 from = whence == SEEK_CUR ? io.pos() : whence == SEEK_END ? io.size() : 0;
    return io.seek(from + offset) ? io.pos() : -1;
}

sf_count_t deviceRead(void *data, sf_count_t bytes, void *device)
{
    // QIODevice::read returns -1 on failure, but libsndfile takes a count of bytes, so a failure
    // counts as nothing read.
    return std::max<qint64>(deviceOf(device).read(static_cast<char *>(data), bytes), 0);
}

sf_count_t deviceWrite(const void *, sf_count_t, void *)
{
    return 0;
}

sf_count_t deviceTell(void *device)
{
    return deviceOf(device).pos();
}

// Whether the file's samples have more resolution than 16 bits hold.
bool isWide(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<WavSound> readWav(QIODevice &file, QString *problem)
{
    const auto refuse = [problem](const QString &why) -> std::optional<WavSound> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };

    SF_VIRTUAL_IO io{deviceLength, deviceSeek, deviceRead, deviceWrite, deviceTell};
    SF_INFO info{};
    // The handle is closed on every return below; it reads from the device until then, so the
    // device must outlive it.
    const std::unique_ptr<SNDFILE, decltype(&sf_close)> source(
        sf_open_virtual(&io, SFM_READ, &info, &file), &sf_close);
    if (!source)
        return refuse(QString::fromUtf8(sf_strerror(nullptr)));

    WavSound sound;
    sound.encoding = isWide(info.format) ? WavSound::Encoding::Float32 : WavSound::Encoding::Int16;
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    if (info.frames <= 0)
        return refuse(QStringLiteral("It holds no sound."));
    // Dividing the limit, not multiplying the frames, keeps a huge count in a header from
    // overflowing. Stereo Float32 takes 8 bytes a frame, so up to 2097152 frames pass.
    if (info.frames > LargestSamples / sound.bytesPerFrame()) {
        return refuse(QStringLiteral("It is too long for the sound server, which keeps %1 MiB "
                                     "of a sound at most.")
                          .arg(LargestSamples / (1024 * 1024)));
    }

    sound.samples.resize(info.frames * sound.bytesPerFrame());
    // The readf calls count frames, not single samples, and convert the source to the type asked
    // for.
    const sf_count_t frames =
        sound.encoding == WavSound::Encoding::Int16
            ? sf_readf_short(source.get(), reinterpret_cast<short *>(sound.samples.data()),
                             info.frames)
            : sf_readf_float(source.get(), reinterpret_cast<float *>(sound.samples.data()),
                             info.frames);
    // Fewer when the file ends early, or its samples are damaged from there on.
    sound.samples.truncate(frames * sound.bytesPerFrame());
    if (sound.samples.isEmpty())
        return refuse(QStringLiteral("It holds no sound."));
    return sound;
}
