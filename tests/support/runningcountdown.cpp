/*
 * Drives the main window's countdown and checks its label against a separate clock. After start(),
 * two timers work from the event loop: labelReader sets itself anew for the middle of a second,
 * and heartbeat notes the longest gap between its own calls. Tests must wait with the event loop
 * running, as waitUntil() does, or neither timer fires.
 */
#include "runningcountdown.h"

#include "platform/programfolder.h"
#include "sinkrecorder.h"
#include "windows/frmmain.h"

#include <QFile>
#include <QTest>

namespace {

struct ToneCue
{
    const char16_t *name;
    double hz;
};

constexpr ToneCue cues[] = {{u"Klaxon.wav", RunningCountdown::KlaxonHz},
                            {u"Ding.wav", RunningCountdown::DingHz},
                            {u"BigExplosion.wav", RunningCountdown::ExplosionHz}};

// The count that the label shows n whole seconds after Start: down by one
// each second, and the full spawn time again at what would be zero.
QString countAfter(qint64 seconds)
{
    // With a spawn time of 6, second 0 gives 6, second 5 gives 1 and second 6 gives 6 again.
    return QString::number(RunningCountdown::SpawnSeconds -
                           seconds % RunningCountdown::SpawnSeconds);
}

} // namespace

QString RunningCountdown::cueFile(const QString &name)
{
    return programFile(programFolder(), QString(u'\\' + name));
}

bool RunningCountdown::writeCueFiles()
{
    for (const ToneCue &cue : cues) {
        const QString path = cueFile(QString::fromUtf16(cue.name));
        QFile::remove(path);
        if (!writeToneWav(path, cue.hz, CueSeconds))
            return false;
    }
    return true;
}

void RunningCountdown::removeCueFiles()
{
    for (const ToneCue &cue : cues)
        QFile::remove(cueFile(QString::fromUtf16(cue.name)));
}

RunningCountdown::RunningCountdown(const QMap<QString, QString> &stored)
{
    // The settings are stored before the form is made, so the window loads with them in place.
    settings.store(stored);
    main = form<frmMain>();
    windows.show<frmMain>();
    main->optAlliesTeam->setChecked(true);
    main->txtNewSpawnTime->setText(QString::number(SpawnSeconds));

    labelReader.setSingleShot(true);
    labelReader.setTimerType(Qt::PreciseTimer);
    QObject::connect(&labelReader, &QTimer::timeout, &labelReader, [this] { readLabel(); });
    heartbeat.setInterval(100);
    QObject::connect(&heartbeat, &QTimer::timeout, &heartbeat, [this] {
        // Beats at 100 ms and 450 ms, say, record a gap of 350.
        const qint64 now = sinceStart.elapsed();
        longestGap = qMax(longestGap, now - lastBeat);
        lastBeat = now;
    });
}

RunningCountdown::~RunningCountdown()
{
    stop();
}

void RunningCountdown::start()
{
    // The clock starts before the click, so the time the click takes counts too.
    sinceStart.start();
    main->cmdStart_Click();
    lastBeat = 0;
    heartbeat.start();
    labelReader.start(500);
}

void RunningCountdown::stop()
{
    heartbeat.stop();
    labelReader.stop();
    main->cmdStop_Click();
}

void RunningCountdown::waitUntil(double seconds)
{
    const qint64 due = qint64(seconds * 1000);
    while (sinceStart.elapsed() < due)
        QTest::qWait(int(qMin<qint64>(due - sinceStart.elapsed(), 20)));
}

void RunningCountdown::readLabel()
{
    // Nothing runs between these two lines, so no tick comes in between.
    const QString shown = main->lblShowEnemySpawn->text();
    const qint64 now = sinceStart.elapsed();
    const int sinceTick = int(now % 1000);
    // Aims at the next half second: 480 ms after a tick it waits 20 ms, 510 ms after it 990 ms. A
    // late reading therefore does not shift the later ones.
    labelReader.start(sinceTick < 500 ? 500 - sinceTick : 1500 - sinceTick);
    // A quarter of a second gives the tick of this second time to have come.
    if (now % 1000 < 250)
        return;
    ++labelsChecked;
    const QString expected = countAfter(now / 1000);
    if (shown != expected)
        outOfPhase.append(
            QStringLiteral("%1 ms after Start the label showed \"%2\" instead of \"%3\"")
                .arg(now)
                .arg(shown, expected));
}
