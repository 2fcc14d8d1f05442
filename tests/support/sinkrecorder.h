#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

// Records what a PulseAudio sink plays, from its monitor source, as 48 kHz
// mono 16-bit samples (parec). The sink works in large blocks until a client
// asks for low latency, so start() waits until data flows steadily.
class SinkRecorder
{
public:
    // server: a PulseAudio server address; empty for the default one.
    explicit SinkRecorder(const QString &sink, const QString &server = QString());
    ~SinkRecorder();

    // Empty when recording runs; otherwise says why it does not.
    QString start();

    // Samples recorded so far.
    qsizetype position() const { return recorded.size() / 2; }
    QList<qint16> samplesFrom(qsizetype from) const;

    // Waits until the sink has been silent for a while; false when it keeps playing.
    bool waitForQuiet();

private:
    QString sink;
    QString server;
    QProcess parec;
    QByteArray recorded;
};

constexpr int SampleRate = 48000;
// Ten milliseconds: the analysis window.
constexpr int WindowSamples = SampleRate / 100;
// Below this peak (-40 dBFS) the recording counts as silent.
constexpr int SilenceLimit = 328;

// Writes a 16-bit mono PCM WAV file with a sine tone at half of full scale.
bool writeToneWav(const QString &path, double frequency, double seconds);

// The amplitude of one frequency in a block of samples (Goertzel algorithm).
double toneAmplitude(const qint16 *samples, int count, double frequency);

// The largest absolute sample value.
int peakOf(const QList<qint16> &samples, qsizetype from = 0, qsizetype count = -1);

// For each full 10 ms window of the samples: whether the tone is in it, at
// least at a quarter of the amplitude that writeToneWav gives it.
QList<bool> toneWindows(const QList<qint16> &samples, double frequency);
