// The WAV decoder of winmm's back end over arbitrary bytes: it never reads
// outside the file, and whatever it accepts is a sound that plays: one or
// two channels, a rate, whole frames, no more than the file could hold, and
// a WAV file of its own that reads back as the same sound.

#include "fuzzcheck.h"
#include "platform/sound/riffwave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    QString problem;
    const std::optional<Pcm16Sound> sound = decodeWave(file, &problem);
    if (!sound) {
        FUZZ_CHECK(!problem.isEmpty(), QStringLiteral("refused without a reason"));
        return 0;
    }
    const QString shape = QStringLiteral("%1 channels, %2 Hz, %3 bytes from %4")
                              .arg(sound->channels)
                              .arg(sound->sampleRate)
                              .arg(sound->samples.size())
                              .arg(size);
    FUZZ_CHECK(sound->channels == 1 || sound->channels == 2, shape);
    FUZZ_CHECK(sound->sampleRate > 0, shape);
    FUZZ_CHECK(sound->frames() > 0 && sound->samples.size() % (2 * sound->channels) == 0, shape);
    // No format takes less than one byte per sample: 16-bit samples at most
    // double what the file holds.
    FUZZ_CHECK(sound->samples.size() <= 2 * qint64(size), shape);
    const std::optional<Pcm16Sound> again = decodeWave(waveFileOf(*sound));
    FUZZ_CHECK(again && again->channels == sound->channels &&
                   again->sampleRate == sound->sampleRate && again->samples == sound->samples,
               shape);
    return 0;
}
