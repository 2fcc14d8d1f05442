#include "settingsstore.h"
#include "settingswrites.h"

#include "diagnostics/sayonce.h"
#include "platform/programend.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMap>
#include <QSettings>
#include <QStringList>
#include <cerrno>
#include <optional>
#include <unistd.h>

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
// - A file that cannot be written (a read-only file or folder, a folder that
//   cannot be made, a file that cannot be read): said once on stderr per file.
//   QSettings opens the file for reading and writing before it replaces it,
//   so it never replaces a file that it cannot read. The writes it could not
//   take are kept in memory, read back from there for the rest of the run,
//   and written with the next write that lands.
// - A file that cannot be read (no read permission on it or its folder): said
//   once on stderr per file. What QSettings read of it earlier still counts;
//   any other key reads as its default. The options window writes back what
//   its load read, so a write that only repeats such a default is dropped:
//   it must not land over the user's value once the file can be read again.
// - Another program's changes are read again before our next read or write,
//   so they are kept. QSettings tells a changed file by its size and its
//   modification time in milliseconds; a rewrite of the same size within the
//   same millisecond as the version it read goes unseen.
// - QSettings writes a temporary file and renames it over the old one, so a
//   crash never leaves half a file; the fallback to writing in place stays off.
// - QSettings locks the file with a QLockFile "<file>.lock" while it writes,
//   and QLockFile removes a dead one through "<lock>.rmlock". A writer killed
//   between making a lock file and writing its process id into it leaves an
//   empty one, which QLockFile takes for a live lock until it is 30 seconds
//   old: the next write would hang that long. Such a lock file is removed
//   before each write unless a live process holds it (a live owner keeps it
//   locked with flock, which QLockFile::removeStaleLockFile checks).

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

// Per file, "section/key" and the default that a read handed out because the
// file could not be read.
QHash<QString, QMap<QString, QString>> guessed;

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

// Each is said once per file in a run: every write or read would repeat it.
void reportUnwritable(const QString &path)
{
    sayOnce(QStringLiteral("the settings file %1 cannot be written; this run's settings are kept "
                           "until the program ends and written as soon as the file can take them.")
                .arg(path));
}

void reportUnreadable(const QString &path)
{
    sayOnce(QStringLiteral("the settings file %1 cannot be read; settings that were not read from "
                           "it before take their defaults, and no default is written over it.")
                .arg(path));
}

// Whether the file may hold values that cannot be read: it is there but
// cannot be opened, or its folder cannot be searched.
bool cannotBeRead(const QString &path)
{
    if (::access(QFile::encodeName(path).constData(), R_OK) == 0)
        return false;
    return errno != ENOENT && errno != ENOTDIR;
}

// Whether the write repeats the default that a read of the key handed out in
// place of a value that could not be read. Any other text is the user's and
// ends the guess.
bool repeatsGuess(const QString &file, const QString &path, const QString &text)
{
    const auto guesses = guessed.find(file);
    if (guesses == guessed.end() || !guesses->contains(path))
        return false;
    if (guesses->value(path) == text)
        return true;
    guesses->remove(path);
    return false;
}

// Removes the lock files of the file, and of the removal of its lock, that
// name no owner and that no live process holds.
void removeDeadLockFiles(const QString &file)
{
    for (QString path = file + QStringLiteral(".lock"); QFileInfo::exists(path);
         path += QStringLiteral(".rmlock")) {
        QLockFile lock(path);
        qint64 pid = 0;
        QString hostName, application;
        if (!lock.getLockInfo(&pid, &hostName, &application))
            lock.removeStaleLockFile();
    }
}

QString textOf(const QVariant &value, const QString &defaultValue)
{
    // A list with an item that starts with "@" comes as a QVariantList.
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList)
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
    const QString file = settings.fileName();
    const QString path = keyPath(section, key);
    const auto pending = unwritten.constFind(file);
    if (pending != unwritten.cend() && pending->contains(path))
        return pending->value(path);
    const QVariant value = settings.value(path);
    if (!value.isValid() && cannotBeRead(file)) {
        guessed[file].insert(path, defaultValue);
        reportUnreadable(file);
    } else if (const auto guesses = guessed.find(file); guesses != guessed.end()) {
        // The key was read for what it is: a write of its default is the
        // user's again.
        guesses->remove(path);
    }
    return textOf(value, defaultValue);
}

void WriteSettings(const QString &application, const QString &section,
                   const QList<std::pair<QString, QString>> &keysAndTexts)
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
    for (const auto &[key, text] : keysAndTexts) {
        const QString path = keyPath(section, key);
        if (!repeatsGuess(file, path, text))
            unwritten[file].insert(path, text);
    }
    if (keptAside && unwritten.contains(file)) {
        removeDeadLockFiles(file);
        QSettings settings(application, application);
        const QMap<QString, QString> &pending = unwritten[file];
        for (auto it = pending.cbegin(); it != pending.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
        if (settings.status() == QSettings::NoError)
            unwritten.remove(file);
    }
    if (unwritten.contains(file))
        reportUnwritable(file);
    tellSettingsWritten(keysAndTexts);
}
