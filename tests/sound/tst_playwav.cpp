// PlayWav through the real sound server: the cues are recorded from the null
// sink of the test command's PulseAudio server and analysed in 10 ms windows.
#include "platform/programend.h"
#include "platform/sound/mdlplayanduse.h"
#include "pulseserver.h"
#include "sinkrecorder.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>

namespace {

constexpr double LongToneHz = 440;
constexpr double ShortToneHz = 1000;
// The monitor cannot take back what it delivered before the sink mixed a new
// stream in, so a cue may look a window or two shorter, and a cut-off one
// longer, than what the sink played.
constexpr qsizetype MonitorSlack = 2;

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

    QFile text(file(QStringLiteral("Text.wav")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("This is not a sound.\r\n");
    text.close();

    // A WAV file that declares 24-bit samples, which the output does not play.
    QFile tone(file(QStringLiteral("Short.wav")));
    QVERIFY(tone.open(QIODevice::ReadOnly));
    QByteArray wide = tone.readAll();
    wide[34] = 24;
    QFile deep(file(QStringLiteral("Deep.wav")));
    QVERIFY(deep.open(QIODevice::WriteOnly));
    deep.write(wide);
    deep.close();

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
    QTest::newRow("unsupported sample format") << QStringLiteral("Deep.wav") << false;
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

QTEST_GUILESS_MAIN(TestPlayWav)
#include "tst_playwav.moc"
