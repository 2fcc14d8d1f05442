#include "presets.h"

QStringList presetFields(const QString &text)
{
    return text.split(u' ', Qt::KeepEmptyParts, Qt::CaseSensitive);
}
