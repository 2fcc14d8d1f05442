#pragma once

#include "keys/keychord.h"
#include "platform/hotkeys/hotkeyaction.h"

#include <QMap>
#include <QStringView>
#include <functional>
#include <optional>

// Whether two chords are one key, as the keyboard's back end knows it; by
// default only equal chords are.
using SameKey = std::function<bool(const KeyChord &, const KeyChord &)>;

// The key chord of each hotkey action, an empty chord for an unbound action.
// No two actions share a chord, nor two chords of one key.
class HotkeyBindings
{
public:
    // Every action on its default key.
    HotkeyBindings();

    KeyChord chord(HotkeyAction action) const { return m_chords.value(action); }
    // The action bound to the chord, or to another chord of its key; none for
    // the empty chord.
    std::optional<HotkeyAction> actionOn(const KeyChord &chord,
                                         const SameKey &sameKey = std::equal_to<KeyChord>()) const;

    // Binds the action to the chord, or leaves it unbound with the empty
    // chord. When another action has the chord's key already, nothing changes
    // and that action is returned.
    std::optional<HotkeyAction> bind(HotkeyAction action, const KeyChord &chord,
                                     const SameKey &sameKey = std::equal_to<KeyChord>());

    bool operator==(const HotkeyBindings &) const = default;

private:
    QMap<HotkeyAction, KeyChord> m_chords;
};

// The bindings live in a section of their own in the settings file, one key
// per action named as the action table names it ("start", "switch-team"),
// holding its chord's text (keys/keychord.h): "start=Ctrl+Ins". An empty text
// leaves the action unbound; an absent key gives it its default.
inline constexpr QStringView HotkeysSection = u"Hotkeys";

// The stored bindings. A text that names no chord, or a chord of a key that an
// action earlier in the table holds, gives its action the default key (no key
// when that one is taken too), and says so once per run on standard error. The
// settings are only read: what was wrong stays in the file until the user
// changes a binding.
HotkeyBindings readHotkeyBindings(const SameKey &sameKey = std::equal_to<KeyChord>());

// Stores every action's binding.
void writeHotkeyBindings(const HotkeyBindings &bindings);
