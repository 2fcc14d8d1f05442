#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class SinkRecorder;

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

// Whether the tone at hz sounds at the sink from the sample position on for
// at least `windows` windows of 10 ms, waiting at most ms for it.
bool heardTone(const SinkRecorder &recorder, qsizetype from, double hz, qsizetype windows, int ms);

// Writes the program's settings file under configHome, as XDG_CONFIG_HOME.
bool writeSettingsFile(const QString &configHome, const QByteArray &contents);
