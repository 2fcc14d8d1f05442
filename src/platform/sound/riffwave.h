#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// WAV files decoded by the program itself, for sound APIs that play only
// 16-bit PCM for certain (winmm on Windows). Portable: no platform call.

// Interleaved 16-bit samples in little-endian order, as WAV files hold them.
struct Pcm16Sound
{
    int channels = 0; // 1 or 2
    int sampleRate = 0;
    QByteArray samples; // whole frames only

    qint64 frames() const { return channels ? samples.size() / (2 * channels) : 0; }
};

// The most that one decoded sound may take.
constexpr qint64 LargestPcm16Samples = 16 * 1024 * 1024;

// Decodes a RIFF/WAVE file held in memory: PCM with 8 (unsigned), 16, 24 or
// 32-bit samples, 32 or 64-bit floating point, A-law and mu-law, each with
// the plain or the extensible format chunk. Wider samples are rounded to 16
// bits, floating point beyond full scale is clipped; of more than two
// channels the first two (front left and right) are kept. A file whose data
// chunk claims more than it holds gives what it holds. Nothing for a file
// that is no WAV, holds no sound, has another encoding or would take more
// than LargestPcm16Samples; then `problem`, when given, says why in a few
// words.
std::optional<Pcm16Sound> decodeWave(QByteArrayView file, QString *problem = nullptr);

// The sound as a canonical WAV file (a "fmt " chunk of 16-bit PCM, then the
// "data" chunk), as a player of WAV files in memory takes it.
QByteArray waveFileOf(const Pcm16Sound &sound);
