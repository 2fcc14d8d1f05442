#pragma once

#include "platform/hotkeys/hotkeyaction.h"
#include "platform/hotkeys/hotkeybindings.h"
#include "platform/hotkeys/hotkeysource.h"

#include <QList>
#include <QString>
#include <memory>
#include <qnamespace.h>

// What the dispatcher needs of a hotkey control: the action it stands for, and
// where a press of that action goes.
class HotkeyWatch
{
public:
    virtual HotkeyAction action() const = 0;
    virtual void keyPressed() = 0;

protected:
    ~HotkeyWatch() = default;
};

// The one home of the system-wide hotkeys. It keeps the watched controls, the
// bindings, the pause and whether a window is taking a key, owns the sources
// of presses (the keyboard's, the desktop's shortcuts) and hands each press
// that acts to the controls of its action. One dispatcher serves every
// control: it is made when the first control needs it, with the bindings of
// the settings, and goes with the last one. Without sources it never fires
// but for the commands of the running program.
//
// One physical press can reach the program twice, as a key through the X
// server and as the desktop's shortcut (XWayland). Each action has one owner
// among the two: the desktop while its shortcuts serve and it has a key for
// the action, the keyboard otherwise. A press from the source that does not
// own its action is dropped, however late it comes.
class HotkeyDispatcher : public std::enable_shared_from_this<HotkeyDispatcher>
{
public:
    // Either source may be missing. Tells HotkeyStatus whether the keyboard
    // serves, and that the desktop does not yet; the desktop's source tells it
    // the rest.
    HotkeyDispatcher(std::unique_ptr<KeyboardHotkeySource> keyboard,
                     std::unique_ptr<HotkeySource> desktop, const HotkeyBindings &bindings);
    HotkeyDispatcher(const HotkeyDispatcher &) = delete;
    HotkeyDispatcher &operator=(const HotkeyDispatcher &) = delete;

    // The shared dispatcher, made on first use with this run's sources.
    static std::shared_ptr<HotkeyDispatcher> acquire();
    // Makes dispatcher the shared one for as long as anyone holds it, in place
    // of the run's; tests stand in sources of their own this way.
    static void install(const std::shared_ptr<HotkeyDispatcher> &dispatcher);
    // The shared dispatcher if a control holds it now, without making one.
    static std::shared_ptr<HotkeyDispatcher> existing();

    void watch(HotkeyWatch *watch);
    void unwatch(HotkeyWatch *watch);

    // Handles at once every key event that the window system has sent so far,
    // so a caller (a test) can wait for the keyboard without sleeping.
    void sync();

    // The chord of each action. New bindings apply at once; storing them is
    // up to the caller.
    const HotkeyBindings &bindings() const { return m_bindings; }
    void setBindings(const HotkeyBindings &bindings);
    // Why the keyboard cannot watch the chord, for people; empty when it can
    // (or when there is no keyboard source to ask).
    QString whyNotWatchable(const KeyChord &chord) const;
    // Whether two chords are one key of the keyboard, so that they cannot be
    // two bindings; without a keyboard source, only equal chords are.
    bool isSameKey(const KeyChord &first, const KeyChord &second) const;

    // Whether the desktop has a dialog of its own for the program's keys, and
    // opens it.
    bool offersDesktopKeySettings() const;
    void openDesktopKeySettings();

    // While paused, only the action that toggles the hotkeys acts. Every run
    // starts with the hotkeys on.
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }
    // While a window takes the key for a binding, no action acts: the key is
    // meant for that window. The keyboard's reports of the keys pressed so far
    // are handled before the taking ends, so the press of the taken key never
    // acts with the binding it has just made.
    void setTakingKey(bool taking);

    // The source whose presses of the action act: Keyboard or Desktop.
    HotkeySourceKind owner(HotkeyAction action) const;

    // A press of the action's key from the given source. It reaches the
    // controls of that action (a control that a handler removes meanwhile is
    // skipped), unless the source does not own the action, the hotkeys are
    // paused or a key is being taken. Commands always own their presses.
    void press(HotkeySourceKind source, HotkeyAction action);
    // A press handed in by a command of the running program.
    void activate(HotkeyAction action) { press(HotkeySourceKind::Command, action); }

    // Whether a key event of the program's own windows, with the window
    // system's keycode and Qt's modifiers, is a press (or release) of a key
    // that would act now: bound with exactly these modifiers to an action
    // that the keyboard owns and a control watches, with the hotkeys on and
    // no key being taken. The program's windows then leave the key to the
    // hotkey.
    bool isWatchedKey(quint32 nativeKeycode, Qt::KeyboardModifiers modifiers) const;

private:
    // A press of the action acts now: no key is being taken, and the
    // hotkeys are on or the action turns them on.
    bool actsNow(HotkeyAction action) const;
    void adopt(HotkeySource &source, HotkeySourceKind kind);

    struct Watched
    {
        HotkeyWatch *watch;
        quint64 serial; // tells a watch from a later one at the same address
    };
    QList<Watched> m_watches;
    quint64 m_nextSerial = 0;
    HotkeyBindings m_bindings;
    bool m_paused = false;
    bool m_takingKey = false;
    std::unique_ptr<KeyboardHotkeySource> m_keyboard;
    std::unique_ptr<HotkeySource> m_desktop;
};

// The dispatcher of this run (hotkeybackendchoice.cpp) with the bindings given:
// the keyboard's source, the desktop's shortcuts, both, or neither.
std::shared_ptr<HotkeyDispatcher> createHotkeyDispatcher(const HotkeyBindings &bindings);
