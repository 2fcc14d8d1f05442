#pragma once

#include <QByteArray>
#include <optional>

// The PCM samples of a RIFF WAVE file, as the sound server takes them.
struct WavSound
{
    int bitsPerSample = 0; // 8 (unsigned) or 16 (signed, little-endian)
    int channels = 0;
    int sampleRate = 0;
    QByteArray samples; // whole frames only

    qint64 frames() const { return samples.size() / (channels * bitsPerSample / 8); }
};

// Reads a RIFF WAVE file with uncompressed 8- or 16-bit PCM samples. Chunks
// other than "fmt " and "data" are skipped; a data chunk that claims more
// than the file holds gives what is there. Anything else (another format,
// another sample size, no samples, not a WAVE file) gives nothing.
std::optional<WavSound> readWav(const QByteArray &file);
