#pragma once

#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class ChildProcess;

// Records what a PulseAudio sink plays, from its monitor source (parec, 48 kHz
// mono 16-bit, blocks of 5 ms), for the tests and the benchmarks alike. A
// thread of its own reads the blocks and notes when each arrived, whatever
// the caller's event loop is doing, so the arrival of the block with a cue's
// first sample is an upper bound of the moment the sink played it.
class SinkRecorder
{
public:
    using Clock = std::chrono::steady_clock;

    // What it keeps: every sample (for the analysis of short recordings), or
    // only when sound arrived (for recordings of an hour).
    enum class Keep
    {
        Samples,
        Arrivals,
    };

    // server: a PulseAudio server address; empty for the default one.
    explicit SinkRecorder(const QString &sink, const QString &server = QString(),
                          Keep keep = Keep::Samples);
    ~SinkRecorder();
    SinkRecorder(const SinkRecorder &) = delete;
    SinkRecorder &operator=(const SinkRecorder &) = delete;

    // Starts recording and waits until data flows steadily: the sink works in
    // large blocks until a client asks for low latency. The caller's event
    // loop, if it has one, runs meanwhile. Empty when recording runs;
    // otherwise says why it does not.
    QString start();

    // Samples recorded so far, and those from a position on (Keep::Samples).
    qsizetype position() const;
    QList<qint16> samplesFrom(qsizetype from) const;

    // Waits, with the event loop running, until the sink has been silent for
    // a while; false when it keeps playing.
    bool waitForQuiet();

    // The arrival of the first block with sound that arrived in [from, until).
    std::optional<Clock::time_point> firstSoundBetween(Clock::time_point from,
                                                       Clock::time_point until) const;
    // The arrival of every block in which a cue began (sound after at least
    // 100 ms of silence), in order. A cue that begins while another still
    // sounds, or less than 100 ms after it ended, leaves no start of its own.
    std::vector<Clock::time_point> onsets() const;

private:
    struct Block
    {
        Clock::time_point arrival;
        bool sound;
    };
    void read();

    QString m_sink;
    QString m_server;
    Keep m_keep;
    int m_pipe = -1;
    std::unique_ptr<ChildProcess> m_parec;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    qsizetype m_position = 0;
    qsizetype m_lastLoud = -1; // the last sample at or above SilenceLimit
    std::vector<qint16> m_samples;
    std::vector<Block> m_blocks;
    std::vector<Clock::time_point> m_onsets;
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
