#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <utility>

// The values of a section of a settings file as they are on disk now, read by
// a parser of their own rather than the one the program uses, which may
// answer from memory. Empty when the file is not there.
QMap<QString, QString> settingsOnDisk(const QString &filePath,
                                      const QString &section = QStringLiteral("Settings"));

// Points the user's settings at a temporary folder of its own for its
// lifetime, so tests never share a settings file, and records every write.
// On Windows the settings are a registry key of the test's own
// (temporarysettings_registry.cpp), which filePath() names; the helpers of
// the INI file (settingsOnDisk, writeFile) are Linux's.
class TemporarySettings
{
public:
    TemporarySettings();
    ~TemporarySettings();
    TemporarySettings(const TemporarySettings &) = delete;
    TemporarySettings &operator=(const TemporarySettings &) = delete;

    // The folder that stands for the user's configuration folder.
    QString folderPath() const;
    // The program's settings file in it (it may not exist yet).
    QString filePath() const;

    // The values of a section of the settings file as they are on disk now
    // (settingsOnDisk).
    QMap<QString, QString> onDisk(const QString &section = QStringLiteral("Settings")) const;

    // Puts exactly these bytes into the settings file.
    void writeFile(const QByteArray &bytes) const;
    // Stores the values as an earlier run would have left them; these are not
    // counted among the writes.
    void store(const QMap<QString, QString> &values,
               const QString &section = QStringLiteral("Settings")) const;

    // Every write of the program since this object was made: key and text.
    QList<std::pair<QString, QString>> writes;

private:
    QTemporaryDir m_folder;
};
