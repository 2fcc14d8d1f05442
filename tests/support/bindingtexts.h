#pragma once

#include "keys/keychord.h"
#include "platform/hotkeys/hotkeyaction.h"
#include "platform/hotkeys/hotkeybindings.h"

#include <QMap>
#include <QStringList>

// Every action's chord as "name=text", in the table's order; an unbound
// action shows unbound.
inline QStringList bindingTexts(const HotkeyBindings &bindings, const QString &unbound = {})
{
    QStringList texts;
    for (const HotkeyActionInfo &info : hotkeyActions()) {
        const QString text = chordText(bindings.chord(info.action));
        texts << info.name.toString() + u'=' + (text.isEmpty() ? unbound : text);
    }
    return texts;
}

// The same for the defaults, with the given actions changed (name to text).
inline QStringList defaultBindingTexts(const QMap<QString, QString> &changed,
                                       const QString &unbound = {})
{
    QStringList texts = bindingTexts(HotkeyBindings(), unbound);
    for (QString &line : texts) {
        const QString name = line.section(u'=', 0, 0);
        if (changed.contains(name))
            line = name + u'=' + changed.value(name);
    }
    return texts;
}
