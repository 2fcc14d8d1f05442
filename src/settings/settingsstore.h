#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <array>
#include <functional>
#include <utility>

// The per-user settings store: text values addressed by application, section
// and key. Every caller passes the application "Vorlent" and the section
// "Settings"; on Linux they live in the INI file Vorlent/Vorlent.conf under
// the user's configuration folder ($XDG_CONFIG_HOME or ~/.config).

inline constexpr QStringView SettingsApplication = u"Vorlent";
inline constexpr QStringView SettingsSection = u"Settings";

// A key of the store and the text that a read yields when the key is absent.
struct SettingKey
{
    QStringView name;
    QStringView defaultText;
};

// The ten keys of the program, each with its default.
namespace SettingKeys {
inline constexpr SettingKey Check1{u"Check1", u"1"}; // warning at 10 s
inline constexpr SettingKey Check2{u"Check2", u"1"}; // warning at 5 s
inline constexpr SettingKey Check3{u"Check3", u"1"}; // warning at 3 s
inline constexpr SettingKey Check4{u"Check4", u"1"}; // warning at 2 s
inline constexpr SettingKey Check5{u"Check5", u"1"}; // warning at 1 s
inline constexpr SettingKey Alliesspw{u"Alliesspw", u"25"};
inline constexpr SettingKey Axisspw{u"Axisspw", u"30"};
inline constexpr SettingKey tcheck{u"tcheck", u"1"}; // next map of the 6 vs 6 rotation
inline constexpr SettingKey scheck{u"scheck", u"1"}; // next map of the 3 vs 3 rotation
inline constexpr SettingKey ccheck{u"ccheck", u"1"}; // next map of the Standard rotation

inline constexpr std::array<SettingKey, 5> checks{Check1, Check2, Check3, Check4, Check5};
inline constexpr std::array<SettingKey, 10> all{Check1,    Check2,  Check3, Check4, Check5,
                                                Alliesspw, Axisspw, tcheck, scheck, ccheck};
} // namespace SettingKeys

// The text stored under application, section and key, exactly as it was
// written; the empty text too. Only an absent key yields defaultValue.
QString ReadSetting(const QString &application, const QString &section, const QString &key,
                    const QString &defaultValue);

// Stores the text under application, section and key, replacing any earlier
// value, and has it in the file before it returns. Writes nothing once the
// program has ended.
void WriteSetting(const QString &application, const QString &section, const QString &key,
                  const QString &text);
// The same for several keys of one section, with the file written once.
void WriteSettings(const QString &application, const QString &section,
                   const QList<std::pair<QString, QString>> &keysAndTexts);

// The program's own calls: application "Vorlent", section "Settings" and the
// key's default.
QString ReadSetting(const SettingKey &key);
void WriteSetting(const SettingKey &key, const QString &text);

// Told of every write, in the order they are made, with the key and the text;
// tests install one to check the order of the writes. An empty function
// removes it.
using SettingsWriteObserver = std::function<void(const QString &key, const QString &text)>;
void setSettingsWriteObserver(SettingsWriteObserver observer);
