#include "tonecueprogram.h"

#include "sinkrecorder.h"

#include <QDir>
#include <QFile>

QString copyProgramWithToneCues(const QString &source, const QString &folder,
                                const QList<ToneCue> &cues, double seconds)
{
    const QString executable = QDir(folder).filePath(QStringLiteral("vorlent"));
    if (!QFile::copy(source, executable))
        return {};
    for (const ToneCue &cue : cues) {
        if (!writeToneWav(QDir(folder).filePath(cue.file), cue.hz, seconds))
            return {};
    }
    return executable;
}

bool writeSettingsFile(const QString &configHome, const QByteArray &contents)
{
    const QDir config(configHome);
    if (!config.mkpath(QStringLiteral("Vorlent")))
        return false;
    QFile settings(config.filePath(QStringLiteral("Vorlent/Vorlent.conf")));
    return settings.open(QIODevice::WriteOnly) && settings.write(contents) == contents.size();
}
