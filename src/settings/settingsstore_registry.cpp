// The settings store of Windows: the current user's registry area for
// application settings (registrysettings.h), one REG_SZ value per key,
// holding exactly the text. QSettings' registry format would not do: it
// writes a text that starts with "@" as "@@...", and reads a stored
// "@Variant(...)" or "@@..." as something other than the text that is
// there, so values that another program stored would not read as they stand.
//
// A text is written with its length, so empty texts and texts with any
// characters come back as they went in; a value of another type (a number)
// is not a text of ours and reads as absent, that is as the key's default.
// A write that the registry refuses is said once, kept in memory, read back
// from there for the rest of the run, and written with the next write that
// lands.

#include "registrysettings.h"
#include "settingsstore.h"
#include "settingswrites.h"

#include "diagnostics/sayonce.h"
#include "platform/programend.h"

#include <QHash>
#include <QMap>
#include <optional>
#include <windows.h>

namespace {

QString activeBase;

// Per section key, the writes that the registry did not take.
QHash<QString, QMap<QString, QString>> unwritten;

const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

std::optional<QString> readText(const QString &subkey, const QString &name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(subkey), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    std::optional<QString> text;
    DWORD type = 0;
    DWORD bytes = 0;
    LSTATUS status = RegQueryValueExW(key, wide(name), nullptr, &type, nullptr, &bytes);
    // The value may grow between the two calls: ask again with the new size.
    while (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        QString buffer(qsizetype(bytes / sizeof(wchar_t)), Qt::Uninitialized);
        DWORD got = bytes;
        status = RegQueryValueExW(key, wide(name), nullptr, &type,
                                  reinterpret_cast<BYTE *>(buffer.data()), &got);
        if (status == ERROR_MORE_DATA) {
            bytes = got;
            status = ERROR_SUCCESS;
            continue;
        }
        if (status != ERROR_SUCCESS)
            break;
        buffer.truncate(qsizetype(got / sizeof(wchar_t)));
        // Stored with its terminator, as it should be; other programs may
        // leave it out.
        if (buffer.endsWith(QChar(u'\0')))
            buffer.chop(1);
        text = buffer;
        break;
    }
    RegCloseKey(key);
    return text;
}

bool writeTexts(const QString &subkey, const QMap<QString, QString> &texts)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, wide(subkey), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool written = true;
    for (auto it = texts.cbegin(); it != texts.cend() && written; ++it) {
        // With the terminator, which utf16() provides.
        const DWORD bytes = DWORD((it.value().size() + 1) * sizeof(wchar_t));
        written = RegSetValueExW(key, wide(it.key()), 0, REG_SZ,
                                 reinterpret_cast<const BYTE *>(it.value().utf16()),
                                 bytes) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return written;
}

} // namespace

QString registrySettingsBase()
{
    return activeBase.isEmpty() ? RegistrySettingsBase.toString() : activeBase;
}

void setRegistrySettingsBase(const QString &base)
{
    activeBase = base;
    unwritten.clear();
}

QString registrySettingsKey(const QString &application, const QString &section)
{
    return registrySettingsBase() + u'\\' + application + u'\\' + section;
}

QString ReadSetting(const QString &application, const QString &section, const QString &key,
                    const QString &defaultValue)
{
    const QString subkey = registrySettingsKey(application, section);
    if (const auto pending = unwritten.constFind(subkey);
        pending != unwritten.cend() && pending->contains(key))
        return pending->value(key);
    return readText(subkey, key).value_or(defaultValue);
}

void WriteSettings(const QString &application, const QString &section,
                   const QList<std::pair<QString, QString>> &keysAndTexts)
{
    if (programHasEnded())
        return;
    const QString subkey = registrySettingsKey(application, section);
    QMap<QString, QString> &pending = unwritten[subkey];
    for (const auto &[key, text] : keysAndTexts)
        pending.insert(key, text);
    if (writeTexts(subkey, pending))
        unwritten.remove(subkey);
    else
        sayOnce(QStringLiteral("the settings key HKEY_CURRENT_USER\\%1 cannot be written; this "
                               "run's settings are kept until the program ends and written as "
                               "soon as the registry takes them.")
                    .arg(subkey));
    tellSettingsWritten(keysAndTexts);
}
