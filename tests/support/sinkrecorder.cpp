/*
 * Records a sink's monitor through parec and measures the tones in it. The parec output is
 * appended to one buffer whenever the event loop runs, samplesFrom() copies it out as 16-bit
 * samples, and peakOf() and toneWindows() examine such copies. The tone writer and the tone
 * detector share the sample rate and the amplitude constant, so a written cue can be found again
 * in a recording.
 */
#include "sinkrecorder.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr qint16 ToneAmplitude = 16384;

} // namespace

SinkRecorder::SinkRecorder(const QString &sink, const QString &server) : sink(sink), server(server)
{
    QObject::connect(&parec, &QProcess::readyReadStandardOutput, &parec,
                     [this] { recorded += parec.readAllStandardOutput(); });
}

SinkRecorder::~SinkRecorder()
{
    // The buffer is destroyed before parec, whose handler appends to it, so the process has to be
    // over by the end of this body.
    parec.kill();
    parec.waitForFinished();
}

QString SinkRecorder::start()
{
    QStringList arguments;
    if (!server.isEmpty())
        arguments << QStringLiteral("--server=") + server;
    arguments << QStringLiteral("--device=") + sink + QStringLiteral(".monitor")
              << QStringLiteral("--raw") << QStringLiteral("--format=s16le")
              << QStringLiteral("--rate=%1").arg(SampleRate) << QStringLiteral("--channels=1")
              << QStringLiteral("--latency-msec=10");
    parec.start(QStringLiteral("parec"), arguments);
    if (!parec.waitForStarted())
        return QStringLiteral("cannot run parec: ") + parec.errorString();

    const QDeadlineTimer deadline(10000);
    while (recorded.isEmpty() && parec.state() == QProcess::Running && !deadline.hasExpired())
        QTest::qWait(20);
    if (recorded.isEmpty()) {
        return QStringLiteral("no data from the monitor of sink \"%1\" (parec: %2)")
            .arg(sink, QString::fromLocal8Bit(parec.readAllStandardError()).trimmed());
    }
    // The first block arrives late and in one piece; after it the data flows
    // in small steps.
    QTest::qWait(500);
    return QString();
}

QList<qint16> SinkRecorder::samplesFrom(qsizetype from) const
{
    // Positions count whole samples of two bytes, so a half-received sample is left out. A start
    // at or past the end gives an empty list.
    QList<qint16> samples(std::max<qsizetype>(position() - from, 0));
    // An empty list has no data pointer, which memcpy must not be given.
    if (!samples.isEmpty())
        std::memcpy(samples.data(), recorded.constData() + from * 2, samples.size() * 2);
    return samples;
}

bool SinkRecorder::waitForQuiet()
{
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        // A fifth of a second is 9600 samples; a recording no longer than that is not judged yet.
        const qsizetype quietSpan = SampleRate / 5;
        if (position() > quietSpan && peakOf(samplesFrom(position() - quietSpan)) < SilenceLimit)
            return true;
        QTest::qWait(50);
    }
    return false;
}

bool writeToneWav(const QString &path, double frequency, double seconds)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const quint32 samples = quint32(seconds * SampleRate);
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts what follows it: 36 bytes of header and two per sample, so half a
    // second (24000 samples) gives 48036.
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(SampleRate) << quint32(SampleRate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (quint32 i = 0; i < samples; ++i)
        out << qint16(ToneAmplitude * std::sin(2 * std::numbers::pi * frequency * i / SampleRate));
    return out.status() == QDataStream::Ok;
}

double toneAmplitude(const qint16 *samples, int count, double frequency)
{
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / SampleRate);
    double previous = 0;
    double beforePrevious = 0;
    for (int i = 0; i < count; ++i) {
        // The recurrence needs just the last two values, so no table of sines is kept.
        const double current = samples[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power = previous * previous + beforePrevious * beforePrevious -
                         coefficient * previous * beforePrevious;
    // Over whole periods a sine of amplitude A gives a magnitude of A * count / 2, which this
    // scales back to A. Rounding can push the power slightly below zero, hence the max.
    return 2 * std::sqrt(std::max(power, 0.0)) / count;
}

int peakOf(const QList<qint16> &samples, qsizetype from, qsizetype count)
{
    // A negative count means up to the end; otherwise from + count must stay within the list.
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
    // A remainder shorter than a window is dropped: 1000 samples give two windows of 480. The tone
    // counts as present above 4096, a quarter of 16384.
    for (qsizetype start = 0; start + WindowSamples <= samples.size(); start += WindowSamples)
        windows.append(toneAmplitude(samples.constData() + start, WindowSamples, frequency) >
                       ToneAmplitude / 4);
    return windows;
}
