#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A cue file of the program folder and the pure tone that stands in for it.
struct ToneCue
{
    QString file;
    double hz;
};

// Copies the `vorlent` command at source, and the program beside it, into
// folder, beside tones of the given length for the cues named, so that a
// recording of the null sink tells which cue played and when (the other cues
// are missing, and silent). Returns the command's path, or an empty string
// when something could not be written.
QString copyProgramWithToneCues(const QString &source, const QString &folder,
                                const QList<ToneCue> &cues, double seconds);

// Writes the program's settings file under configHome, as XDG_CONFIG_HOME.
bool writeSettingsFile(const QString &configHome, const QByteArray &contents);
