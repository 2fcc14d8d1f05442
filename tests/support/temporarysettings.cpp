#include "temporarysettings.h"

#include "settings/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

TemporarySettings::TemporarySettings()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    setSettingsWriteObserver([this](const QString &key, const QString &text) {
        writes.append({key, text});
    });
}

TemporarySettings::~TemporarySettings()
{
    setSettingsWriteObserver({});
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

QMap<QString, QString> TemporarySettings::onDisk() const
{
    // A copy under a new name gets a fresh parse: QSettings keeps what it has
    // read of a file and would answer for the original from memory.
    QMap<QString, QString> values;
    const QString copy = m_folder.filePath(QStringLiteral("snapshot-%1.ini").arg(++m_snapshots));
    if (!QFile::copy(filePath(), copy))
        return values;
    QSettings file(copy, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Settings"));
    for (const QString &key : file.childKeys())
        values.insert(key, file.value(key).toString());
    return values;
}

void TemporarySettings::writeFile(const QByteArray &bytes) const
{
    QDir().mkpath(QFileInfo(filePath()).path());
    QFile file(filePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

void TemporarySettings::store(const QMap<QString, QString> &values) const
{
    QSettings file(filePath(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Settings"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        file.setValue(it.key(), it.value());
}
