// PlayWav hands every cue to the installed output until the program ends.
#include "fakesound.h"
#include "platform/programend.h"

#include <QTest>

// Plays three cues, marks the program as ended, plays a fourth and expects the FakeSound to hold
// just the first three, in order. The repeated cue must appear twice.
class TestSoundOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cuesReachTheOutputUntilTheProgramEnds();
};

void TestSoundOutput::cuesReachTheOutputUntilTheProgramEnds()
{
    FakeSound sound;
    PlayWav(QStringLiteral("/opt/vorlent/Ding.wav"));
    PlayWav(QStringLiteral("/opt/vorlent/Ding.wav"));
    PlayWav(QStringLiteral("/opt/vorlent/BigExplosion.wav"));
    markProgramEnded();
    PlayWav(QStringLiteral("/opt/vorlent/AxisTeam.wav"));
    // Comes before the comparison, because a failing QCOMPARE leaves the slot at once and would
    // skip it.
    resetProgramEnd();

    QCOMPARE(sound.played, QStringList({QStringLiteral("/opt/vorlent/Ding.wav"),
                                        QStringLiteral("/opt/vorlent/Ding.wav"),
                                        QStringLiteral("/opt/vorlent/BigExplosion.wav")}));
}

QTEST_GUILESS_MAIN(TestSoundOutput)
#include "tst_soundoutput.moc"
