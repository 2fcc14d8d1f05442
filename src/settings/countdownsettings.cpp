/*
 * Builds the countdown's options from the settings store, checking the switches but taking the
 * spawn times as they stand.
 */
#include "countdownsettings.h"

#include "countdown/countdown.h"
#include "countdown/numerictext.h"
#include "settings/settingsstore.h"

CountdownOptions ReadCountdownOptions()
{
    CountdownOptions stored;
    for (std::size_t i = 0; i < stored.warningSwitches.size(); ++i) {
        const SettingKey &key = SettingKeys::checks[i];
        const IntegerResult value = textToInteger(ReadSetting(key));
        // A stored "3" is a number but out of range, so the key's defaultText is parsed instead.
        const bool isValue = value.ok() && value.value >= 0 && value.value <= 2;
        stored.warningSwitches[i] = isValue ? value.value : textToInteger(key.defaultText).value;
    }
    stored.alliesSpawnTime = ReadSetting(SettingKeys::Alliesspw);
    stored.axisSpawnTime = ReadSetting(SettingKeys::Axisspw);
    return stored;
}
