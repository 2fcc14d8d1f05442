#pragma once

#include "platform/hotkeys/hotkeybindings.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qnamespace.h>

// Where a press of a hotkey action comes from.
enum class HotkeySourceKind
{
    Keyboard, // the keys, watched by the platform's keyboard source
    Desktop,  // the desktop's global shortcuts (the portal)
    Command,  // a command of the running program (vorlent --start, the bus)
};

// A source of presses for the hotkey dispatcher, which owns it. A source
// reports each press of an action once, to the receiver the dispatcher gives
// it; the dispatcher decides whether the press acts.
class HotkeySource
{
public:
    using Receiver = std::function<void(HotkeyAction)>;

    virtual ~HotkeySource() = default;

    void setReceiver(Receiver receiver) { m_receiver = std::move(receiver); }
    // The bindings have changed; the source follows them from now on.
    virtual void setBindings(const HotkeyBindings &bindings) = 0;
    // Whether the source has a dialog of its own for the program's keys (a
    // desktop's), and opens it.
    virtual bool offersKeySettings() const { return false; }
    virtual void openKeySettings() {}

protected:
    void report(HotkeyAction action) const
    {
        if (m_receiver)
            m_receiver(action);
    }

private:
    Receiver m_receiver;
};

// The keys themselves, system-wide: a platform's file implements it (X11 raw
// key events today). It watches the bound chords and reports a press when a
// bound chord goes down, once per physical press.
class KeyboardHotkeySource : public HotkeySource
{
public:
    // Why the source cannot watch the chord, for people; empty when it can.
    virtual QString whyNotWatchable(const KeyChord &chord) const = 0;
    // Whether two chords are one key (Num+8 and Num+Up), so that they cannot
    // be two bindings. Where no key map tells otherwise, only equal chords are.
    virtual bool isSameKey(const KeyChord &first, const KeyChord &second) const
    {
        return first == second;
    }
    // The action bound to a key event of the program's own windows, given by
    // the window system's keycode and Qt's modifiers.
    virtual std::optional<HotkeyAction> actionOfKey(quint32 nativeKeycode,
                                                    Qt::KeyboardModifiers modifiers) const = 0;
    // Handles at once every key event that the window system has sent so far.
    virtual void sync() {}
};

// Made by the keyboard source file of the build (VORLENT_HOTKEY_BACKEND): a
// source that watches the chords of the bindings, or nullptr with the reason
// why there is none.
std::unique_ptr<KeyboardHotkeySource> createKeyboardHotkeySource(const HotkeyBindings &bindings,
                                                                 QString &reason);
