// Windows: the store is the registry (settings/registrysettings.h); the
// test's settings live under a key of its own, removed at the end. The INI
// file's helpers (settingsOnDisk, writeFile) have no counterpart here.

#include "temporarysettings.h"

#include "settings/registrysettings.h"
#include "settings/settingsstore.h"

#include <QFileInfo>
#include <vector>
#include <windows.h>

namespace {

// Works because wchar_t is 16 bits wide on Windows, like QString's units. The pointer goes into
// text's own buffer, so it is valid only while that string lives: a temporary passed within a call
// lasts until the call returns, but the result must not be kept in a variable.
const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

// The key of the test's settings below HKEY_CURRENT_USER.
QString testBase(const QTemporaryDir &folder)
{
    // The folder's name is unique among the tests that run at once.
    return QStringLiteral("Software\\Vorlent tests\\") +
           QFileInfo(folder.path()).fileName();
}

} // namespace

TemporarySettings::TemporarySettings()
{
    setRegistrySettingsBase(testBase(m_folder));
    setSettingsWriteObserver([this](const QString &key, const QString &text) {
        writes.append({key, text});
    });
}

TemporarySettings::~TemporarySettings()
{
    // Cleared first, since the observer appends to a member of this object.
    setSettingsWriteObserver({});
    // Deletes the key with all its subkeys. The base is worked out again from m_folder, which
    // still exists here because members are destroyed after the destructor's body.
    RegDeleteTreeW(HKEY_CURRENT_USER, wide(testBase(m_folder)));
    setRegistrySettingsBase({});
}

QString TemporarySettings::folderPath() const
{
    return m_folder.path();
}

QString TemporarySettings::filePath() const
{
    return QStringLiteral("HKEY_CURRENT_USER\\") + testBase(m_folder) +
           QStringLiteral("\\Vorlent");
}

QMap<QString, QString> TemporarySettings::onDisk(const QString &section) const
{
    QMap<QString, QString> values;
    HKEY key = nullptr;
    // The key path is built from the same call as in store(), so both meet at the same section. A
    // section never written has no key and gives an empty map.
    if (RegOpenKeyExW(HKEY_CURRENT_USER,
                      wide(registrySettingsKey(SettingsApplication.toString(), section)), 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return values;
    DWORD longestName = 0;
    DWORD largestData = 0;
    // The longest name is counted in characters without its terminator, the largest data in bytes.
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     &longestName, &largestData, nullptr, nullptr);
    std::vector<wchar_t> name(longestName + 1);
    // The division rounds down and the extra element makes up for it: 7 bytes give 7 / 2 + 1 = 4
    // characters, room for 8 bytes.
    std::vector<wchar_t> data(largestData / sizeof(wchar_t) + 1);
    for (DWORD index = 0;; ++index) {
        // RegEnumValueW replaces both sizes with those of the value it read, so they must be set
        // back to the full buffers in every round.
        DWORD nameLength = DWORD(name.size());
        DWORD dataBytes = DWORD(data.size() * sizeof(wchar_t));
        DWORD type = 0;
        // Running past the last value is also reported as a failure, which is how the loop
        // normally ends.
        if (RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type,
                          reinterpret_cast<BYTE *>(data.data()), &dataBytes) != ERROR_SUCCESS)
            break;
        if (type != REG_SZ)
            continue;
        QString text =
            QString::fromWCharArray(data.data(), qsizetype(dataBytes / sizeof(wchar_t)));
        // Data of a REG_SZ value may or may not include the terminator. "20" stored with it is 6
        // bytes, so 3 characters, cut to 2 here.
        if (text.endsWith(QChar(u'\0')))
            text.chop(1);
        values.insert(QString::fromWCharArray(name.data(), nameLength), text);
    }
    RegCloseKey(key);
    return values;
}

void TemporarySettings::store(const QMap<QString, QString> &values, const QString &section) const
{
    HKEY key = nullptr;
    // Opens the key if it exists and otherwise creates it along with any missing parents, so no
    // earlier write is needed.
    if (RegCreateKeyExW(HKEY_CURRENT_USER,
                        wide(registrySettingsKey(SettingsApplication.toString(), section)), 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    // The size is in bytes and counts the terminator: "20" takes (2 + 1) * 2 = 6.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        RegSetValueExW(key, wide(it.key()), 0, REG_SZ,
                       reinterpret_cast<const BYTE *>(it.value().utf16()),
                       DWORD((it.value().size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}
