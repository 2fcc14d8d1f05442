#pragma once

#include <QString>

// Windows: where the settings store keeps its values, under
// HKEY_CURRENT_USER. Each application has a key below this one, and each
// section a key below that, holding one string value per setting:
//   Software\VB and VBA Program Settings\Vorlent\Settings   Check1 = "1"
//   Software\VB and VBA Program Settings\Vorlent\Hotkeys    start = "Ins"
inline constexpr QStringView RegistrySettingsBase = u"Software\\VB and VBA Program Settings";

// The key in use, RegistrySettingsBase unless a test has pointed the store
// at a key of its own; an empty base restores it.
QString registrySettingsBase();
void setRegistrySettingsBase(const QString &base);

// The key of a section: "<base>\<application>\<section>".
QString registrySettingsKey(const QString &application, const QString &section);
