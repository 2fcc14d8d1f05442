// PlayWav through the real sound server: the cues are recorded from the null
// sink of the test command's PulseAudio server and analysed in 10 ms windows.
#include "platform/programend.h"
#include "platform/sound/mdlplayanduse.h"
#include "pulseserver.h"
#include "sinkrecorder.h"
#include "stderrcapture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstdio>
#include <memory>

namespace {

constexpr double LongToneHz = 440;
constexpr double ShortToneHz = 1000;
// The monitor cannot take back what it delivered before the sink mixed a new
// stream in, so a cue may look a window or two shorter, and a cut-off one
// longer, than what the sink played.
constexpr qsizetype MonitorSlack = 2;

// Writes a sine tone with sox, at the amplitude that writeToneWav gives its
// tones; `format` holds sox's options for the output file.
bool writeSoxTone(const QString &path, const QStringList &format, double frequency, double seconds)
{
    QProcess sox;
    sox.start(QStringLiteral("sox"), QStringList{QStringLiteral("-n")}
                                         << format << path << QStringLiteral("synth")
                                         << QString::number(seconds) << QStringLiteral("sine")
                                         << QString::number(frequency) << QStringLiteral("vol")
                                         << QStringLiteral("0.5"));
    return sox.waitForFinished() && sox.exitStatus() == QProcess::NormalExit && sox.exitCode() == 0;
}

// The format tag of a WAV file's format chunk, where sox puts it.
quint16 formatTag(const QString &path)
{
    QFile file(path);
    const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(22) : QByteArray();
    return header.size() == 22 ? qFromLittleEndian<quint16>(header.constData() + 20) : 0;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace

class TestPlayWav : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void newerCueCutsOffTheOlder();
    void silentCues_data();
    void silentCues();
    void preloadIsSilent_data();
    void preloadIsSilent();
    void changedFilePlaysAsItIsNow_data();
    void changedFilePlaysAsItIsNow();
    void commonFormatsPlay_data();
    void commonFormatsPlay();
    void unplayableFileIsSaidOnce_data();
    void unplayableFileIsSaidOnce();

private:
    QString file(const QString &name) const { return folder.filePath(name); }
    bool playReturnsAtOnce(const QString &path);
    QList<qint16> soundOfCue(const QString &path);

    QTemporaryDir folder;
    PulseServer server{QStringLiteral("vorlent_playwav")};
    std::unique_ptr<SinkRecorder> recorder;
};

void TestPlayWav::initTestCase()
{
    // A sound server of the test's own, so that no other test's sound mixes in.
    const QString started = server.start();
    QVERIFY2(started.isEmpty(), qPrintable(started));
    qputenv("PULSE_SERVER", QFile::encodeName(server.address()));
    QVERIFY(folder.isValid());
    QVERIFY(writeToneWav(file(QStringLiteral("Long.wav")), LongToneHz, 1.5));
    QVERIFY(writeToneWav(file(QStringLiteral("Short.wav")), ShortToneHz, 0.5));
    QVERIFY(writeToneWav(file(QStringLiteral("Preloaded.wav")), ShortToneHz, 0.5));

    QVERIFY(writeFile(file(QStringLiteral("Text.wav")), "This is not a sound.\r\n"));

    // A WAV file whose samples are in an encoding that no decoder knows.
    QFile tone(file(QStringLiteral("Short.wav")));
    QVERIFY(tone.open(QIODevice::ReadOnly));
    QByteArray unknown = tone.readAll();
    qToLittleEndian<quint16>(0x7777, unknown.data() + 20);
    QVERIFY(writeFile(file(QStringLiteral("Unknown.wav")), unknown));

    recorder = std::make_unique<SinkRecorder>(server.sink(), server.address());
    const QString error = recorder->start();
    if (!error.isEmpty())
        QFAIL(qPrintable(QStringLiteral("cannot record the test sink: ") + error));
}

bool TestPlayWav::playReturnsAtOnce(const QString &path)
{
    QElapsedTimer call;
    call.start();
    PlayWav(path);
    // A bound against a hang only: the call does not wait for the server.
    return call.elapsed() < 1000;
}

void TestPlayWav::newerCueCutsOffTheOlder()
{
    QVERIFY2(recorder->waitForQuiet(), "the test sink does not fall silent");
    const qsizetype from = recorder->position();
    QVERIFY(playReturnsAtOnce(file(QStringLiteral("Long.wav"))));
    QTest::qWait(300);
    QVERIFY(playReturnsAtOnce(file(QStringLiteral("Short.wav"))));
    QTest::qWait(1500);

    const QList<qint16> samples = recorder->samplesFrom(from);
    const QList<bool> first = toneWindows(samples, LongToneHz);
    const QList<bool> second = toneWindows(samples, ShortToneHz);
    const qsizetype firstStart = first.indexOf(true);
    const qsizetype secondStart = second.indexOf(true);
    QVERIFY2(firstStart >= 0, "the first cue was not heard");
    QVERIFY2(secondStart > firstStart, "the second cue was not heard after the first");
    QVERIFY2(secondStart - firstStart < 100,
             "the second cue came too late to find the first one still playing");

    // The window in which one cue gives way to the other may hold too little of either.
    for (qsizetype window = firstStart; window < secondStart - 1; ++window) {
        QVERIFY2(first[window], qPrintable(QStringLiteral("the first cue broke off after %1 ms")
                                               .arg((window - firstStart) * 10)));
    }
    const qsizetype firstEnd = first.lastIndexOf(true);
    QVERIFY2(firstEnd <= secondStart + MonitorSlack,
             qPrintable(QStringLiteral("the first cue went on for %1 ms after the second started")
                            .arg((firstEnd - secondStart + 1) * 10)));

    const qsizetype secondEnd = second.lastIndexOf(true);
    const qsizetype secondWindows = second.count(true);
    QVERIFY2(secondWindows == secondEnd - secondStart + 1, "the second cue had gaps");
    QVERIFY2(secondWindows >= 49 - MonitorSlack && secondWindows <= 51,
             qPrintable(QStringLiteral("the second cue sounded for %1 ms instead of 500 ms")
                            .arg(secondWindows * 10)));
    QVERIFY2(peakOf(samples, (secondEnd + 2) * WindowSamples) < SilenceLimit,
             "something played after the second cue");
}

void TestPlayWav::silentCues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("programEnded");

    QTest::newRow("missing file") << QStringLiteral("Missing.wav") << false;
    QTest::newRow("not a sound file") << QStringLiteral("Text.wav") << false;
    QTest::newRow("unknown sample encoding") << QStringLiteral("Unknown.wav") << false;
    QTest::newRow("program has ended") << QStringLiteral("Long.wav") << true;
}

// A cue that cannot play is silent, returns at once and leaves the output
// working for the next cue.
void TestPlayWav::silentCues()
{
    QFETCH(QString, name);
    QFETCH(bool, programEnded);

    QVERIFY2(recorder->waitForQuiet(), "the test sink does not fall silent");
    const qsizetype from = recorder->position();
    if (programEnded)
        markProgramEnded();
    const bool returned = playReturnsAtOnce(file(name));
    resetProgramEnd();
    QVERIFY(returned);
    QTest::qWait(800);
    const int peak = peakOf(recorder->samplesFrom(from));
    QVERIFY2(peak < SilenceLimit,
             qPrintable(QStringLiteral("the sink played something (peak %1)").arg(peak)));

    const qsizetype next = recorder->position();
    PlayWav(file(QStringLiteral("Short.wav")));
    QTest::qWait(800);
    QVERIFY2(toneWindows(recorder->samplesFrom(next), ShortToneHz).count(true) >= 49 - MonitorSlack,
             "the next cue did not play in full");
}

void TestPlayWav::preloadIsSilent_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("sound file") << QStringLiteral("Preloaded.wav");
    QTest::newRow("missing file") << QStringLiteral("Missing.wav");
    QTest::newRow("not a sound file") << QStringLiteral("Text.wav");
}

// Readying a file sounds nothing, and its cue then plays in full.
void TestPlayWav::preloadIsSilent()
{
    QFETCH(QString, name);
    const QString preloaded = file(QStringLiteral("Preloaded.wav"));

    QVERIFY2(recorder->waitForQuiet(), "the test sink does not fall silent");
    const qsizetype from = recorder->position();
    PreloadWav(file(name));
    QTest::qWait(500);
    const int peak = peakOf(recorder->samplesFrom(from));
    QVERIFY2(peak < SilenceLimit,
             qPrintable(QStringLiteral("the sink played something (peak %1)").arg(peak)));
    QVERIFY(toneWindows(soundOfCue(preloaded), ShortToneHz).count(true) >= 49 - MonitorSlack);
}

// What the sink played for a cue played from quiet.
QList<qint16> TestPlayWav::soundOfCue(const QString &path)
{
    if (!recorder->waitForQuiet())
        return {};
    const qsizetype from = recorder->position();
    PlayWav(path);
    QTest::qWait(800);
    return recorder->samplesFrom(from);
}

void TestPlayWav::changedFilePlaysAsItIsNow_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("rewritten in place") << false;
    QTest::newRow("replaced by another file") << true;
}

// A cue file that changes between two cues sounds as it is now, not as the
// sound server kept it from the first cue.
void TestPlayWav::changedFilePlaysAsItIsNow()
{
    QFETCH(bool, replaced);

    const QString cue = file(QStringLiteral("Changing%1.wav").arg(replaced));
    QVERIFY(writeToneWav(cue, ShortToneHz, 0.5));
    QVERIFY(toneWindows(soundOfCue(cue), ShortToneHz).count(true) >= 49 - MonitorSlack);

    // Same length, so the same size: only the contents tell the versions apart.
    if (replaced) {
        const QString other = file(QStringLiteral("Other.wav"));
        QVERIFY(writeToneWav(other, LongToneHz, 0.5));
        QCOMPARE(std::rename(QFile::encodeName(other), QFile::encodeName(cue)), 0);
    } else {
        QVERIFY(writeToneWav(cue, LongToneHz, 0.5));
    }
    const QList<qint16> samples = soundOfCue(cue);
    QVERIFY2(toneWindows(samples, LongToneHz).count(true) >= 49 - MonitorSlack,
             "the file as it is now was not heard");
    QVERIFY2(!toneWindows(samples, ShortToneHz).contains(true), "the file as it was was heard");
}

void TestPlayWav::commonFormatsPlay_data()
{
    QTest::addColumn<QStringList>("format"); // sox's options for the file
    QTest::addColumn<int>("tag");            // the format tag that sox writes for them

    constexpr int Pcm = 1;
    constexpr int Float = 3;
    constexpr int MuLaw = 7;
    constexpr int ImaAdpcm = 0x11;
    constexpr int Extensible = 0xfffe;
    const auto row = [](const char *name, const QString &options, int tag) {
        QTest::newRow(name) << options.split(u' ') << tag;
    };
    // "-t wavpcm" keeps the plain format chunk where "-t wav" writes the
    // extensible one (for more than 16 bits or 2 channels).
    row("8-bit unsigned, mono, 22050 Hz", "-t wav -e unsigned -b 8 -c 1 -r 22050", Pcm);
    row("8-bit unsigned, stereo, 8000 Hz", "-t wav -e unsigned -b 8 -c 2 -r 8000", Pcm);
    row("16-bit, mono, 44100 Hz", "-t wav -e signed -b 16 -c 1 -r 44100", Pcm);
    row("16-bit, stereo, 22050 Hz", "-t wav -e signed -b 16 -c 2 -r 22050", Pcm);
    row("16-bit, stereo, 96000 Hz", "-t wav -e signed -b 16 -c 2 -r 96000", Pcm);
    row("24-bit, mono, 44100 Hz", "-t wavpcm -e signed -b 24 -c 1 -r 44100", Pcm);
    row("24-bit extensible, stereo, 48000 Hz", "-t wav -e signed -b 24 -c 2 -r 48000", Extensible);
    row("24-bit extensible, mono, 96000 Hz", "-t wav -e signed -b 24 -c 1 -r 96000", Extensible);
    row("32-bit, stereo, 44100 Hz", "-t wavpcm -e signed -b 32 -c 2 -r 44100", Pcm);
    row("32-bit extensible, mono, 48000 Hz", "-t wav -e signed -b 32 -c 1 -r 48000", Extensible);
    row("16-bit extensible, 4 channels, 48000 Hz", "-t wav -e signed -b 16 -c 4 -r 48000",
        Extensible);
    row("32-bit float, mono, 48000 Hz", "-t wav -e floating-point -b 32 -c 1 -r 48000", Float);
    row("32-bit float, stereo, 44100 Hz", "-t wav -e floating-point -b 32 -c 2 -r 44100", Float);
    row("32-bit float, stereo, 96000 Hz", "-t wav -e floating-point -b 32 -c 2 -r 96000", Float);
    row("64-bit float, mono, 22050 Hz", "-t wav -e floating-point -b 64 -c 1 -r 22050", Float);
    row("mu-law, mono, 8000 Hz", "-t wav -e mu-law -c 1 -r 8000", MuLaw);
    row("IMA ADPCM, mono, 22050 Hz", "-t wav -e ima-adpcm -c 1 -r 22050", ImaAdpcm);
}

// A cue file saved by a sound editor in any common WAV format plays at its
// pitch and for its length: a wrong sample size, channel count or rate would
// shift the tone or turn it into noise.
void TestPlayWav::commonFormatsPlay()
{
    QFETCH(QStringList, format);
    const QString cue = file(QTest::currentDataTag() + QStringLiteral(".wav"));
    QVERIFY2(writeSoxTone(cue, format, ShortToneHz, 0.5), "sox cannot write the file");
    QTEST(int(formatTag(cue)), "tag");

    const QList<bool> tone = toneWindows(soundOfCue(cue), ShortToneHz);
    const qsizetype windows = tone.count(true);
    QVERIFY2(windows >= 49 - MonitorSlack && windows <= 51,
             qPrintable(
                 QStringLiteral("the cue sounded for %1 ms instead of 500 ms").arg(windows * 10)));
    QVERIFY2(tone.lastIndexOf(true) - tone.indexOf(true) + 1 == windows, "the cue had gaps");
}

void TestPlayWav::unplayableFileIsSaidOnce_data()
{
    // The file: a tone that sox writes with these options, or else these
    // bytes; no file at all without either.
    QTest::addColumn<QStringList>("format");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why"); // what standard error says, as a pattern

    const QStringList none;
    QTest::newRow("not a sound file")
        << none << 0.0 << QByteArray("This is not a sound.\r\n") << "Format not recognised";
    QFile tone(file(QStringLiteral("Short.wav")));
    QVERIFY(tone.open(QIODevice::ReadOnly));
    QTest::newRow("header without samples") << none << 0.0 << tone.read(44) << "holds no sound";
    QTest::newRow("more channels than the server takes")
        << QStringList{"-e", "signed", "-b", "16", "-c", "33", "-r", "8000"} << 0.1 << QByteArray()
        << "33 channels at 8000 Hz";
    QTest::newRow("a rate beyond the server")
        << QStringList{"-e", "signed", "-b", "16", "-c", "1", "-r", "768000"} << 0.1 << QByteArray()
        << "1 channel at 768000 Hz";
    // 16 MiB is the most that the server keeps of one sample: 23 s of
    // 32-bit stereo at 96000 Hz is 16.8 MiB.
    QTest::newRow("too long for the server's cache")
        << QStringList{"-e", "floating-point", "-b", "32", "-c", "2", "-r", "96000"} << 23.0
        << QByteArray() << "too long";
    QTest::newRow("missing") << none << 0.0 << QByteArray() << "No such file";
}

// A cue file that cannot be played is silent, and standard error says once
// which file it is and why, however often it is played or readied.
void TestPlayWav::unplayableFileIsSaidOnce()
{
    QFETCH(QStringList, format);
    QFETCH(double, seconds);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);

    const QString cue = file(QStringLiteral("Unplayable-%1.wav").arg(QTest::currentDataTag()));
    if (!format.isEmpty())
        QVERIFY2(writeSoxTone(cue, format, ShortToneHz, seconds), "sox cannot write the file");
    else if (!bytes.isNull())
        QVERIFY(writeFile(cue, bytes));

    QVERIFY2(recorder->waitForQuiet(), "the test sink does not fall silent");
    const qsizetype from = recorder->position();
    StderrCapture said;
    PreloadWav(cue);
    for (int cues = 0; cues < 3; ++cues) {
        PlayWav(cue);
        QTest::qWait(300);
    }
    const QStringList aboutTheFile = said.lines().filter(cue);
    QCOMPARE(aboutTheFile.size(), 1);
    QVERIFY2(aboutTheFile.first().contains(QRegularExpression(why)),
             qPrintable(aboutTheFile.first()));
    const int peak = peakOf(recorder->samplesFrom(from));
    QVERIFY2(peak < SilenceLimit,
             qPrintable(QStringLiteral("the sink played something (peak %1)").arg(peak)));
}

QTEST_GUILESS_MAIN(TestPlayWav)
#include "tst_playwav.moc"
