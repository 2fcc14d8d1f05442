/*
 * Sends the user's native-format QSettings to a temporary folder while a TemporarySettings lives,
 * and gives tests direct access to the settings file there. The constructor redirects the path and
 * installs an observer that fills writes; the destructor takes both back. Reads go through
 * settingsOnDisk, which parses a fresh copy each time, while writeFile and store change the file
 * itself.
 */
#include "temporarysettings.h"

#include "settings/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

QMap<QString, QString> settingsOnDisk(const QString &filePath, const QString &section)
{
    // A copy under a new name gets a fresh parse: QSettings keeps what it has
    // read of a file and would answer for the original from memory.
    static int snapshots = 0;
    QMap<QString, QString> values;
    const QTemporaryDir folder;
    // The counter is static, so two calls never share a name (snapshot-1.ini, then snapshot-2.ini)
    // even if a temporary folder's path were to come up again.
    const QString copy = folder.filePath(QStringLiteral("snapshot-%1.ini").arg(++snapshots));
    if (!QFile::copy(filePath, copy))
        return values;
    QSettings file(copy, QSettings::IniFormat);
    file.beginGroup(section);
    // childKeys() gives only the keys directly in the section, not those of groups nested in it.
    for (const QString &key : file.childKeys())
        values.insert(key, file.value(key).toString());
    return values;
}

TemporarySettings::TemporarySettings()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    // The lambda holds this, so the destructor must clear the observer before writes is gone.
    setSettingsWriteObserver([this](const QString &key, const QString &text) {
        writes.append({key, text});
    });
}

TemporarySettings::~TemporarySettings()
{
    setSettingsWriteObserver({});
    // The path is set for the whole process and would otherwise go on naming a folder that is
    // about to be removed.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString TemporarySettings::folderPath() const
{
    return m_folder.path();
}

QString TemporarySettings::filePath() const
{
    return m_folder.filePath(QStringLiteral("Vorlent/Vorlent.conf"));
}

QMap<QString, QString> TemporarySettings::onDisk(const QString &section) const
{
    return settingsOnDisk(filePath(), section);
}

void TemporarySettings::writeFile(const QByteArray &bytes) const
{
    // QFile creates no folders, so the file's own must exist before open().
    QDir().mkpath(QFileInfo(filePath()).path());
    QFile file(filePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

void TemporarySettings::store(const QMap<QString, QString> &values, const QString &section) const
{
    // Keys already in the file and not in values stay; the changes reach the disk at the latest
    // when this object is destroyed on return.
    QSettings file(filePath(), QSettings::IniFormat);
    file.beginGroup(section);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        file.setValue(it.key(), it.value());
}
