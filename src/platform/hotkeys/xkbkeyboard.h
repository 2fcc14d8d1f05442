#pragma once

#include "keys/keychord.h"

#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <xcb/xcb.h>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// The X server's keyboard as XKB describes it: which key, and which modifiers
// held with it, type a chord's key in the layout in use, and which modifiers
// each key holds while it is down. A symbol is typed on a level of its key:
// "@" is Q with AltGr on a German layout and 2 with Shift on a US one, so a
// chord of "@" is that key with those modifiers. The lock modifiers (CapsLock,
// NumLock) are never part of it: a keypad key is one key with NumLock on or
// off, and a letter is its key with CapsLock on too.
//
// It follows the key map and the layout in use through XKB's events on the
// connection it was opened on.
class XkbKeyboard
{
public:
    // The real modifiers of X (Shift, Lock, Control, Mod1 to Mod5), and
    // GroupShift for a key held down that shifts to another layout
    // (Mode_switch), which no chord holds.
    using ModifierMask = uint32_t;
    static constexpr ModifierMask GroupShift = 1u << 8;

    // A key pressed with exactly these modifiers held.
    struct KeyPress
    {
        xcb_keycode_t keycode;
        ModifierMask modifiers;
        bool operator==(const KeyPress &) const = default;
    };

    // Sets XKB up on the connection, asks for the events of changes to the
    // key map of the core keyboard and to its layout in use, and reads that
    // key map; nullptr with the reason when the server cannot.
    static std::unique_ptr<XkbKeyboard> open(xcb_connection_t *connection, QString &reason);
    ~XkbKeyboard();

    // Handles the event if it is one of XKB's; true when the key map or the
    // layout in use has changed, so keys have to be looked up again.
    bool follow(const xcb_generic_event_t &event);

    // Where the chord's key is typed: each key that has its symbol in the
    // layout in use, with the modifiers to hold (the chord's own and those of
    // the symbol's level). Empty when no key has it; never a modifier key.
    QList<KeyPress> pressesOf(const KeyChord &chord) const;
    // Whether two chords are typed the same way (Num+8 and Num+Up are one key).
    bool isSameKey(const KeyChord &first, const KeyChord &second) const;
    // Why the chord cannot be watched, for people; empty when it can.
    QString whyNotWatchable(const KeyChord &chord) const;

    // The modifiers that the key holds while it is down; 0 for other keys and
    // for the lock keys.
    ModifierMask modifiersOf(xcb_keycode_t keycode) const { return m_modifiersOf[keycode]; }
    // Qt's modifiers of a key event of the program's own windows; AltGr
    // arrives there as Qt::GroupSwitchModifier.
    ModifierMask modifiersOf(Qt::KeyboardModifiers modifiers) const;

private:
    struct Deleter
    {
        void operator()(xkb_context *context) const;
        void operator()(xkb_keymap *keymap) const;
        void operator()(xkb_state *state) const;
    };

    XkbKeyboard(xcb_connection_t *connection, int32_t deviceId, uint8_t firstEvent);
    bool readKeyMap();
    void readModifierKeys();

    xcb_connection_t *m_connection;
    const int32_t m_deviceId;
    const uint8_t m_firstEvent;
    std::unique_ptr<xkb_context, Deleter> m_context;
    std::unique_ptr<xkb_keymap, Deleter> m_keymap;
    // The layout in use, locked, with no modifiers.
    std::unique_ptr<xkb_state, Deleter> m_layout;
    std::array<ModifierMask, 256> m_modifiersOf{};
    // Never part of a chord.
    ModifierMask m_lockModifiers = 0;
    ModifierMask m_shift = 0, m_control = 0, m_alt = 0, m_logo = 0, m_levelThree = 0;
};
