/*
 * Sets up a folder from which the program can run with pure tones for cues, writes its settings
 * file, and waits for a tone in a recording. Each function reports failure through its result, an
 * empty path or false, and leaves it to the caller to fail the test.
 */
#include "tonecueprogram.h"

#include "programinfo.h"
#include "sinkrecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

QString copyProgramWithToneCues(const QString &source, const QString &folder,
                                const QList<ToneCue> &cues, double seconds)
{
    // The command and, beside it, the program it starts.
    const QString executable = QDir(folder).filePath(QStringLiteral("vorlent"));
    const QString gui = QStringLiteral(VORLENT_GUI_EXECUTABLE);
    // QFile::copy does not overwrite, so a folder that already holds either program gives an empty
    // path.
    if (!QFile::copy(source, executable) ||
        !QFile::copy(QFileInfo(source).dir().filePath(gui), QDir(folder).filePath(gui)))
        return {};
    for (const ToneCue &cue : cues) {
        if (!writeToneWav(QDir(folder).filePath(cue.file), cue.hz, seconds))
            return {};
    }
    return executable;
}

bool heardTone(const SinkRecorder &recorder, qsizetype from, double hz, qsizetype windows, int ms)
{
    // Each poll examines the recording from the same start again and counts the matching windows
    // in total; they need not be adjacent.
    return QTest::qWaitFor(
        [&] { return toneWindows(recorder.samplesFrom(from), hz).count(true) >= windows; }, ms);
}

bool writeSettingsFile(const QString &configHome, const QByteArray &contents)
{
    const QDir config(configHome);
    if (!config.mkpath(QStringLiteral("Vorlent")))
        return false;
    QFile settings(config.filePath(QStringLiteral("Vorlent/Vorlent.conf")));
    // Opening for writing alone empties an existing file. A failed write returns -1 and so counts
    // as false too.
    return settings.open(QIODevice::WriteOnly) && settings.write(contents) == contents.size();
}
