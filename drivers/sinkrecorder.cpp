/*
 * Runs parec on a pipe, analyses its samples on a reader thread, and has helpers that make and
 * measure test tones. start() must come first; from then on read() stores positions, blocks and
 * onsets under m_mutex. The query methods take the same lock, so they can be called while the
 * recording goes on.
 */
#include "sinkrecorder.h"

#include "childprocess.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QtCore/qtestsupport_core.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <numbers>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A sample above this (-50 dBFS) is sound. The null sink is digitally silent
// and the cues reach it within their first half millisecond.
constexpr int SoundLimit = 100;
// A cue begins with sound after at least this much silence (100 ms). The
// pauses inside the program's cues, between words or bursts, are shorter.
constexpr int OnsetSilence = SampleRate / 10;
constexpr qint16 ToneAmplitude = 16384;

// Waits while the event loop of this thread, if there is one, goes on.
void pause(std::chrono::milliseconds time)
{
    // qWait needs an application object, so without one the thread just sleeps.
    if (QCoreApplication::instance())
        QTest::qWait(int(time.count()));
    else
        std::this_thread::sleep_for(time);
}

} // namespace

SinkRecorder::SinkRecorder(const QString &sink, const QString &server, Keep keep)
    : m_sink(sink), m_server(server), m_keep(keep)
{}

SinkRecorder::~SinkRecorder()
{
    // parec's end closes the pipe, which ends the reader.
    m_parec.reset();
    if (m_reader.joinable())
        m_reader.join();
    // Closed only after the join, so that the reader never uses a descriptor that is closed or
    // reused.
    if (m_pipe >= 0)
        close(m_pipe);
}

QString SinkRecorder::start()
{
    if (m_sink.isEmpty())
        return QStringLiteral("no sink given");
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return QStringLiteral("cannot make a pipe");
    m_pipe = ends[0];
    std::vector<std::string> arguments{"parec"};
    if (!m_server.isEmpty())
        arguments.push_back("--server=" + m_server.toStdString());
    // A low latency makes the sink hand over small blocks, so arrivals are
    // fine grained.
    arguments.insert(arguments.end(),
                     {"--device=" + m_sink.toStdString() + ".monitor", "--raw", "--format=s16le",
                      "--rate=" + std::to_string(SampleRate), "--channels=1", "--latency-msec=5"});
    m_parec = std::make_unique<ChildProcess>(arguments, ends[1]);
    // As long as this copy of the write end is open, the reader gets no end of file when parec
    // ends.
    close(ends[1]);
    m_reader = std::thread([this] { read(); });

    // The first data comes late and in one piece; after it, blocks flow steadily.
    const auto deadline = Clock::now() + 10s;
    // Ends when read() has stored its first block, or gives up after ten seconds or as soon as
    // parec is gone.
    for (;;) {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_blocks.empty())
                break;
        }
        if (Clock::now() > deadline || !m_parec->running())
            return QStringLiteral("no data from the monitor of sink \"%1\"").arg(m_sink);
        pause(20ms);
    }
    pause(500ms);
    return QString();
}

void SinkRecorder::read()
{
    char buffer[65536];
    bool odd = false; // a sample split between two reads
    char half = 0;
    // Starts at its limit, so a sound at the very start of the recording counts as an onset.
    int quiet = OnsetSilence; // silent samples in a row, up to OnsetSilence
    std::vector<qint16> samples;
    for (;;) {
        const ssize_t count = ::read(m_pipe, buffer, sizeof buffer);
        if (count <= 0)
            return;
        const Clock::time_point arrival = Clock::now();
        samples.clear();
        ssize_t at = 0;
        if (odd) {
            // s16le puts the low byte first, so the kept byte is the low half: 0x34 kept and 0x12
            // read give 0x1234.
            const char joined[2] = {half, buffer[0]};
            samples.push_back(0);
            std::memcpy(&samples.back(), joined, 2);
            at = 1;
        }
        for (; at + 1 < count; at += 2) {
            samples.push_back(0);
            std::memcpy(&samples.back(), buffer + at, 2);
        }
        // Of 5 bytes with none kept before, the loop takes bytes 0 to 3 and byte 4 waits for the
        // next read. After a kept byte the loop starts at 1, and then an even count leaves one
        // over.
        odd = at < count;
        if (odd)
            half = buffer[at];

        bool sound = false;
        bool onset = false;
        qsizetype lastLoud = -1;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const int level = std::abs(int(samples[i]));
            if (level >= SilenceLimit)
                lastLoud = qsizetype(i);
            if (level > SoundLimit) {
                // Needs 4800 quiet samples in a row before this one. A pause of 50 ms brings quiet
                // only to 2400, and the next loud sample sets it back to 0 without an onset.
                onset = onset || quiet == OnsetSilence;
                sound = true;
                quiet = 0;
            } else if (quiet < OnsetSilence) {
                ++quiet;
            }
        }

        // The analysis above uses only local data, so the lock is held just for the storing.
        const std::lock_guard lock(m_mutex);
        // m_position is still the index of this block's first sample, so this must come before it
        // moves on: 9600 and a lastLoud of 12 give 9612.
        if (lastLoud >= 0)
            m_lastLoud = m_position + lastLoud;
        m_position += qsizetype(samples.size());
        if (m_keep == Keep::Samples)
            m_samples.insert(m_samples.end(), samples.begin(), samples.end());
        m_blocks.push_back({arrival, sound});
        if (onset)
            m_onsets.push_back(arrival);
    }
}

qsizetype SinkRecorder::position() const
{
    const std::lock_guard lock(m_mutex);
    return m_position;
}

QList<qint16> SinkRecorder::samplesFrom(qsizetype from) const
{
    const std::lock_guard lock(m_mutex);
    // A position past the end gives an empty list, and so does any position with Keep::Arrivals.
    from = std::clamp<qsizetype>(from, 0, qsizetype(m_samples.size()));
    return QList<qint16>(m_samples.begin() + from, m_samples.end());
}

bool SinkRecorder::waitForQuiet()
{
    const auto deadline = Clock::now() + 5s;
    while (Clock::now() < deadline) {
        {
            const std::lock_guard lock(m_mutex);
            // More than 9600 samples, 200 ms, since the last loud one. It counts recorded samples,
            // not time, so a stalled recording does not pass for silence. With no loud sample yet,
            // the count runs from the start.
            if (m_position - std::max<qsizetype>(m_lastLoud, 0) > SampleRate / 5)
                return true;
        }
        pause(50ms);
    }
    return false;
}

std::vector<SinkRecorder::Clock::time_point> SinkRecorder::onsets() const
{
    const std::lock_guard lock(m_mutex);
    return m_onsets;
}

std::optional<SinkRecorder::Clock::time_point>
SinkRecorder::firstSoundBetween(Clock::time_point from, Clock::time_point until) const
{
    const std::lock_guard lock(m_mutex);
    // The binary search works because read() appends blocks in the order of a clock that never
    // goes back.
    auto block =
        std::lower_bound(m_blocks.begin(), m_blocks.end(), from,
                         [](const Block &b, Clock::time_point t) { return b.arrival < t; });
    for (; block != m_blocks.end() && block->arrival < until; ++block) {
        if (block->sound)
            return block->arrival;
    }
    return std::nullopt;
}

bool writeToneWav(const QString &path, double frequency, double seconds)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The fraction is cut off: 0.5 s gives 24000 samples, 48000 bytes of data.
    const quint32 samples = quint32(seconds * SampleRate);
    QDataStream out(&file);
    // WAV numbers have the low byte first, while QDataStream's default is the high byte first.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts what follows it: 36 bytes of header and the data, 48036 for 24000
    // samples.
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    // Size of the format chunk, PCM, one channel, sample rate, bytes per second, bytes per sample,
    // bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(SampleRate) << quint32(SampleRate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (quint32 i = 0; i < samples; ++i)
        out << qint16(ToneAmplitude * std::sin(2 * std::numbers::pi * frequency * i / SampleRate));
    return out.status() == QDataStream::Ok;
}

// count must be above zero, as the result is divided by it.
double toneAmplitude(const qint16 *samples, int count, double frequency)
{
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / SampleRate);
    double previous = 0;
    double beforePrevious = 0;
    for (int i = 0; i < count; ++i) {
        const double current = samples[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power = previous * previous + beforePrevious * beforePrevious -
                         coefficient * previous * beforePrevious;
    // A sine of amplitude A gives a magnitude of about A * count / 2, which 2 / count turns back
    // into A: 16384 over 480 samples gives about 3932160, and from that 16384 again. Rounding can
    // leave power just below zero, hence the max.
    return 2 * std::sqrt(std::max(power, 0.0)) / count;
}

int peakOf(const QList<qint16> &samples, qsizetype from, qsizetype count)
{
    // A negative count means up to the end. The range must lie within the list; an empty one gives
    // 0.
    if (count < 0)
        count = samples.size() - from;
    int peak = 0;
    for (qsizetype i = from; i < from + count; ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

QList<bool> toneWindows(const QList<qint16> &samples, double frequency)
{
    QList<bool> windows;
    // A tail shorter than a window is left out: 1000 samples give windows at 0 and 480, and the
    // last 40 are not looked at.
    for (qsizetype start = 0; start + WindowSamples <= samples.size(); start += WindowSamples)
        windows.append(toneAmplitude(samples.constData() + start, WindowSamples, frequency) >
                       ToneAmplitude / 4);
    return windows;
}
