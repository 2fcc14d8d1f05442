// The settings store over arbitrary settings files: the bytes become the real
// file of a fresh settings folder, every key of the program is read, one key
// is written, and everything is read again, also from a copy of the file as
// the next run would find it.
//
// Input: the first line (up to the first LF) holds the write: its first byte
// picks the key ('0' Check1 ... '9' ccheck, any byte counts modulo 10) and the
// text starts at its third byte ("5 45": Alliesspw, "45"). The rest of the
// input is the settings file.

#include "fuzzcheck.h"
#include "settings/settingsstore.h"
#include "temporarysettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtGlobal>
#include <algorithm>

namespace {

QStringList readAll()
{
    QStringList values;
    for (const SettingKey &key : SettingKeys::all)
        values.append(ReadSetting(key));
    return values;
}

// What QSettings makes of a file. Read under a name of its own, so that the
// parse is fresh.
struct Parse
{
    bool clean;
    // Keys with an empty part ("[/Settings]", "Check1\\=0") stay spelled as
    // they are ("/Settings/Check1"), out of reach of "Settings/Check1", but
    // the next write spells them anew: where the next run may find them, or
    // in a form that QSettings itself then finds damaged.
    bool strayKeys;
};

Parse parse(const QString &path)
{
    QSettings file(path, QSettings::IniFormat);
    const QStringList keys = file.allKeys();
    const bool stray = std::any_of(keys.cbegin(), keys.cend(), [](const QString &key) {
        return key.startsWith(u'/') || key.endsWith(u'/') || key.contains(u"//");
    });
    return {file.status() == QSettings::NoError, stray};
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file as the next run finds it: whether it parses, and its values.
struct NextRun
{
    bool clean;
    QStringList values;
};

NextRun readByNextRun(const TemporarySettings &settings)
{
    QTemporaryDir next;
    const QString copy = next.filePath(QStringLiteral("Vorlent/Vorlent.conf"));
    QDir(next.path()).mkpath(QStringLiteral("Vorlent"));
    QFile::copy(settings.filePath(), copy);
    const bool clean = parse(copy).clean;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, next.path());
    const QStringList values = readAll();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.folderPath());
    return {clean, values};
}

// The value that the next run reads back for the one this run reads. Qt 6.4's
// INI reader takes a U+FEFF (zero-width no-break space, the byte-order mark)
// that begins a value, or that follows an escaped character, for the start of
// the text and drops it; the store cannot write it any other way. Nothing else
// may differ.
bool readsTheSame(const QString &nextRun, const QString &thisRun)
{
    const QChar mark(0xfeff);
    return nextRun == thisRun || (nextRun.size() < thisRun.size() &&
                                  QString(nextRun).remove(mark) == QString(thisRun).remove(mark));
}

QtMessageHandler qtMessages = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The store says on stderr when it keeps a damaged file aside, which most
    // inputs are; anything else still shows.
    qtMessages = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (!(type == QtWarningMsg && message.startsWith(u"Vorlent: parts of the settings")))
                qtMessages(type, context, message);
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    const qsizetype lineEnd = bytes.indexOf('\n');
    const QByteArray write = lineEnd < 0 ? bytes : bytes.left(lineEnd);
    const QByteArray file = lineEnd < 0 ? QByteArray() : bytes.mid(lineEnd + 1);
    const size_t keyIndex = write.isEmpty() ? 0 : uint8_t(write[0] - '0') % SettingKeys::all.size();
    const SettingKey &key = SettingKeys::all[keyIndex];
    const QString text = QString::fromUtf8(write.mid(2));

    TemporarySettings settings;
    settings.writeFile(file);
    const QString inputCopy = settings.folderPath() + QStringLiteral("/input.ini");
    QFile::copy(settings.filePath(), inputCopy);
    const Parse input = parse(inputCopy);

    const QStringList before = readAll();
    WriteSetting(key, text);
    const QStringList after = readAll();

    const auto shown = [&] {
        return QStringLiteral("file %1, write %2 = %3, before %4, after %5")
            .arg(quoted(QString::fromLatin1(file)), key.name.toString(), quoted(text),
                 quoted(before), quoted(after));
    };
    // The written key reads back exactly, and nothing else is lost.
    for (size_t i = 0; i < SettingKeys::all.size(); ++i)
        FUZZ_CHECK(after[qsizetype(i)] == (i == keyIndex ? text : before[qsizetype(i)]), shown());

    // The file on disk parses and gives the next run the same values.
    const NextRun nextRun = readByNextRun(settings);
    FUZZ_CHECK(nextRun.clean || input.strayKeys,
               shown() + QStringLiteral(", on disk ") +
                   quoted(QString::fromUtf8(fileBytes(settings.filePath()))));
    for (qsizetype i = 0; i < after.size() && !input.strayKeys; ++i)
        FUZZ_CHECK(readsTheSame(nextRun.values[i], after[i]),
                   shown() + QStringLiteral(", next run ") + quoted(nextRun.values));

    // A damaged file is kept aside as it was, and only a damaged one.
    const QString keptAside = settings.filePath() + QStringLiteral(".unreadable");
    FUZZ_CHECK(QFileInfo::exists(keptAside) == !input.clean, shown());
    if (!input.clean)
        FUZZ_CHECK(fileBytes(keptAside) == file, shown());
    return 0;
}
