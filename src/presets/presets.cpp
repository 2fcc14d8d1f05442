/*
 * Splits preset texts into fields and picks the map and both periods by position.
 */
#include "presets.h"

QStringList presetFields(const QString &text)
{
    return text.split(u' ', Qt::KeepEmptyParts, Qt::CaseSensitive);
}

std::optional<Preset> readPreset(const QString &text)
{
    const QStringList fields = presetFields(text);
    if (fields.size() < 5)
        return std::nullopt;
    // The words at positions 1 and 3 go unchecked.
    return Preset{fields.at(0), fields.at(2), fields.at(4)};
}
