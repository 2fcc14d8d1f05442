/*
 * Keeps the map from hotkey actions to key chords and moves it to and from the settings. Lookup
 * and binding both go through actionOn, which is a linear search because the caller's sameKey
 * predicate, not equality of the map's values, decides when two chords clash. Reading replays the
 * action table through bind, so stored and default keys meet the same clash test.
 */
#include "hotkeybindings.h"

#include "diagnostics/sayonce.h"
#include "settings/settingsstore.h"

HotkeyBindings::HotkeyBindings()
{
    for (const HotkeyActionInfo &info : hotkeyActions())
        m_chords.insert(info.action, info.defaultKey);
}

std::optional<HotkeyAction> HotkeyBindings::actionOn(const KeyChord &chord,
                                                     const SameKey &sameKey) const
{
    if (chord.isEmpty())
        return std::nullopt;
    for (auto it = m_chords.cbegin(); it != m_chords.cend(); ++it) {
        if (!it.value().isEmpty() && sameKey(it.value(), chord))
            return it.key();
    }
    return std::nullopt;
}

std::optional<HotkeyAction> HotkeyBindings::bind(HotkeyAction action, const KeyChord &chord,
                                                 const SameKey &sameKey)
{
    // The empty chord has no holder, so unbinding is never refused. An action may also move to
    // another chord of its own key, since it is then its own holder.
    const std::optional<HotkeyAction> holder = actionOn(chord, sameKey);
    if (holder && *holder != action)
        return holder;
    m_chords.insert(action, chord);
    return std::nullopt;
}

HotkeyBindings readHotkeyBindings(const SameKey &sameKey)
{
    // Every action starts unbound and takes its key in table order, so a key
    // goes to the first action that claims it.
    HotkeyBindings bindings;
    // The constructor has put the default keys in place. Left there, they would refuse a stored
    // swap: the first action could not take the second's default key, although the second is about
    // to give it up.
    for (const HotkeyActionInfo &info : hotkeyActions())
        bindings.bind(info.action, {});

    for (const HotkeyActionInfo &info : hotkeyActions()) {
        const QString defaultText = chordText(info.defaultKey);
        const QString text = ReadSetting(SettingsApplication.toString(), HotkeysSection.toString(),
                                         info.name.toString(), defaultText);
        const std::optional<KeyChord> chord = chordFromText(text);
        std::optional<HotkeyAction> holder;
        if (chord) {
            // A refused bind changes nothing, so the action is still unbound when its default key
            // is tried below.
            holder = bindings.bind(info.action, *chord, sameKey);
            if (!holder)
                continue;
        }
        const QString &name = info.name.toString();
        QString problem;
        // Trying the default again would meet the same holder. With a chord present, reaching this
        // point means that bind was refused, so holder is set.
        if (chord && *chord == info.defaultKey) {
            // The file may not even mention the action: an earlier one took
            // its default key.
            problem = QStringLiteral("the key of %1, %2, is the key of %3; %1 has no key")
                          .arg(name, defaultText, hotkeyActionInfo(*holder).name);
        } else {
            problem =
                QStringLiteral("the hotkey setting %1=\"%2\" ").arg(name, text) +
                (chord
                     ? QStringLiteral("asks for the key of %1").arg(hotkeyActionInfo(*holder).name)
                     : QStringLiteral("names no key"));
            holder = bindings.bind(info.action, info.defaultKey, sameKey);
            if (holder)
                problem +=
                    QStringLiteral("; its default key, %1, is the key of %2, so %3 has no key")
                        .arg(defaultText, hotkeyActionInfo(*holder).name, name);
            else if (info.defaultKey.isEmpty())
                problem += QStringLiteral("; %1 has no key").arg(name);
            else
                problem += QStringLiteral("; %1 keeps its default key, %2").arg(name, defaultText);
        }
        sayOnce(problem);
    }
    return bindings;
}

void writeHotkeyBindings(const HotkeyBindings &bindings)
{
    QList<std::pair<QString, QString>> keys;
    // Unbound actions are written too: an entry left out would read back as the default key.
    for (const HotkeyActionInfo &info : hotkeyActions())
        keys.append({info.name.toString(), chordText(bindings.chord(info.action))});
    WriteSettings(SettingsApplication.toString(), HotkeysSection.toString(), keys);
}
