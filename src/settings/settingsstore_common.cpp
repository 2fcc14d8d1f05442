// What the store is on every platform: the program's own keys, one write as
// a write of several, and the observer of the writes. The back end of the
// platform reads and writes (settingsstore.cpp, settingsstore_registry.cpp).

#include "settingsstore.h"
#include "settingswrites.h"

namespace {
SettingsWriteObserver writeObserver;
}

void tellSettingsWritten(const QList<std::pair<QString, QString>> &keysAndTexts)
{
    if (!writeObserver)
        return;
    for (const auto &[key, text] : keysAndTexts)
        writeObserver(key, text);
}

void WriteSetting(const QString &application, const QString &section, const QString &key,
                  const QString &text)
{
    WriteSettings(application, section, {{key, text}});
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
