#include "settingsstore.h"

#include "platform/programend.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <optional>

// QSettings' INI format already gives every text back exactly as it was
// written: it quotes a text with a comma, a semicolon, an equals sign or blanks
// at either end, escapes quotes, backslashes and control characters, doubles a
// leading "@", writes non-ASCII as UTF-8 and an empty text as an empty value.
// What needs care is a file that was edited by hand or damaged; the choices:
//
// - A value that QSettings reads as a list (an unquoted comma) reads as its
//   items joined by ",", so "2,5" comes back as written; blanks around the
//   commas are lost, QSettings drops them while reading.
// - A value that QSettings reads as something without a text form ("@Rect(..)",
//   "@Invalid()") reads as absent: the key's default.
// - A file with parts that QSettings cannot parse (a line without "=", a
//   broken section header, no INI at all) is read for what it holds, and the
//   rest is ignored. QSettings would write such a file anew with only what it
//   could parse, so before the first write over it the file is copied beside
//   itself as "Vorlent.conf.unreadable" (".2", ".3", ... if that name is
//   taken), said once on stderr; then the write goes ahead and keeps every
//   readable value.
// - A file that cannot be written (a read-only folder, a folder that cannot be
//   made): said once on stderr per file. The writes it could not take are
//   kept in memory, read back from there for the rest of the run, and written
//   with the next write that lands.
// - QSettings writes a temporary file and renames it over the old one, so a
//   crash never leaves half a file; the fallback to writing in place stays off.

namespace {

struct FileVersion
{
    QString path;
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const FileVersion &) const = default;
};

FileVersion versionOf(const QString &path)
{
    const QFileInfo info(path);
    return {path, info.exists() ? info.size() : -1, info.lastModified()};
}

// QSettings parses a file once and shares the parse with its later objects,
// whose status then says nothing of the damage; so the damaged version of the
// file is remembered here.
std::optional<FileVersion> damagedFile;

// Per file, "section/key" and text of the writes that the file could not take.
QHash<QString, QMap<QString, QString>> unwritten;
QSet<QString> reportedUnwritable;

SettingsWriteObserver writeObserver;

QString keyPath(const QString &section, const QString &key)
{
    return section + u'/' + key;
}

// Parses every section, so that the status tells whether any part of the file
// could not be read.
void noteDamage(QSettings &settings)
{
    settings.allKeys();
    if (settings.status() == QSettings::FormatError)
        damagedFile = versionOf(settings.fileName());
}

bool isDamaged(const QString &path)
{
    return damagedFile && *damagedFile == versionOf(path);
}

// Copies the damaged file to a free name beside it, before a write replaces it.
bool keepUnreadableFile(const QString &path)
{
    QString copy = path + QStringLiteral(".unreadable");
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = path + QStringLiteral(".unreadable.") + QString::number(n);
    if (!QFile::copy(path, copy))
        return false;
    qWarning("Vorlent: parts of the settings file %s cannot be read; it is kept as %s, and %s "
             "is written anew with the values that could be read.",
             qUtf8Printable(path), qUtf8Printable(copy), qUtf8Printable(path));
    damagedFile.reset();
    return true;
}

void reportUnwritable(const QString &path)
{
    if (reportedUnwritable.contains(path))
        return;
    reportedUnwritable.insert(path);
    qWarning("Vorlent: the settings file %s cannot be written; this run's settings are kept "
             "until the program ends and written as soon as the file can take them.",
             qUtf8Printable(path));
}

QString textOf(const QVariant &value, const QString &defaultValue)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    if (!value.isValid() || !value.canConvert<QString>())
        return defaultValue;
    return value.toString();
}

} // namespace

QString ReadSetting(const QString &application, const QString &section, const QString &key,
                    const QString &defaultValue)
{
    QSettings settings(application, application);
    noteDamage(settings);
    const QString path = keyPath(section, key);
    const auto pending = unwritten.constFind(settings.fileName());
    if (pending != unwritten.cend() && pending->contains(path))
        return pending->value(path);
    return textOf(settings.value(path), defaultValue);
}

void WriteSetting(const QString &application, const QString &section, const QString &key,
                  const QString &text)
{
    if (programHasEnded())
        return;
    QString file;
    bool keptAside = true;
    {
        QSettings probe(application, application);
        noteDamage(probe);
        file = probe.fileName();
        if (isDamaged(file))
            keptAside = keepUnreadableFile(file);
    }
    QMap<QString, QString> &pending = unwritten[file];
    pending.insert(keyPath(section, key), text);
    if (keptAside) {
        QSettings settings(application, application);
        for (auto it = pending.cbegin(); it != pending.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
        if (settings.status() == QSettings::NoError)
            unwritten.remove(file);
    }
    if (unwritten.contains(file))
        reportUnwritable(file);
    if (writeObserver)
        writeObserver(key, text);
}

QString ReadSetting(const SettingKey &key)
{
    return ReadSetting(SettingsApplication.toString(), SettingsSection.toString(),
                       key.name.toString(), key.defaultText.toString());
}

void WriteSetting(const SettingKey &key, const QString &text)
{
    WriteSetting(SettingsApplication.toString(), SettingsSection.toString(), key.name.toString(),
                 text);
}

void setSettingsWriteObserver(SettingsWriteObserver observer)
{
    writeObserver = std::move(observer);
}
