#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QIODevice;

// The samples of a sound file, decoded as the sound server takes them:
// interleaved frames in the machine's byte order, 16-bit integers for
// sources of up to 16 bits, 32-bit floating point for wider ones, so that
// nothing of their resolution is lost and the small ones stay small.
struct WavSound
{
    enum class Encoding
    {
        Int16,
        Float32,
    };

    Encoding encoding = Encoding::Int16;
    int channels = 0;
    int sampleRate = 0;
    QByteArray samples; // whole frames only

    int bytesPerFrame() const { return channels * (encoding == Encoding::Int16 ? 2 : 4); }
    qint64 frames() const { return samples.size() / bytesPerFrame(); }
};

// The most that the sound server keeps of one sample.
constexpr qint64 LargestSamples = 16 * 1024 * 1024;

// Reads a sound file with libsndfile: WAV with PCM samples of 8 to 32 bits,
// floating point, the extensible format chunk, A-law, mu-law and ADPCM, and
// the other formats that the library knows. A file whose header claims more
// samples than it holds gives what it holds. Nothing for a file that holds no
// sound, cannot be decoded, or would take more than LargestSamples bytes;
// then `problem`, when given, says why in a few words.
std::optional<WavSound> readWav(QIODevice &file, QString *problem = nullptr);
