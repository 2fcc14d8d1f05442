#pragma once

#include "platform/hotkeys/hotkeyaction.h"
#include "platform/hotkeys/hotkeybindings.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qnamespace.h>

// What the back end needs of a hotkey control: the action it stands for, and
// where a press of that action's key goes.
class HotkeyWatch
{
public:
    virtual HotkeyAction action() const = 0;
    virtual void keyPressed() = 0;

protected:
    ~HotkeyWatch() = default;
};

// Watches the keyboard system-wide for the hotkey controls. One back end
// serves every control: it is made when the first control needs it, with the
// bindings of the settings, and goes with the last one. This class keeps the
// watches, the bindings and the pause, and hands a press to the controls of
// its action; a platform's subclass (chosen at build time) watches the bound
// keys. On its own it is the back end of a platform without hotkeys: it
// never fires.
class HotkeyBackend : public std::enable_shared_from_this<HotkeyBackend>
{
public:
    virtual ~HotkeyBackend() = default;

    // The shared back end, made on first use.
    static std::shared_ptr<HotkeyBackend> acquire();
    // Makes backend the shared one for as long as anyone holds it, in place of
    // the build's; tests stand in back ends of their own this way.
    static void install(const std::shared_ptr<HotkeyBackend> &backend);
    // The shared back end while any control holds it, without making one.
    static std::shared_ptr<HotkeyBackend> existing();

    void watch(HotkeyWatch *watch);
    void unwatch(HotkeyWatch *watch);

    // Handles at once every key event that the window system has sent so far,
    // so a caller (a test) can wait for the back end without sleeping.
    virtual void sync() {}

    // Whether the desktop chooses the keys (its own shortcut settings bind
    // them), rather than this program.
    virtual bool desktopChoosesKeys() const { return false; }
    // Whether the desktop has a dialog of its own for the program's keys that
    // the back end can open, and opens it.
    virtual bool offersDesktopKeySettings() const { return false; }
    virtual void openDesktopKeySettings() {}

    // The chord of each action. New bindings apply at once; storing them is
    // up to the caller.
    const HotkeyBindings &bindings() const { return m_bindings; }
    void setBindings(const HotkeyBindings &bindings);
    // Why this back end cannot watch the chord, for people; empty when it can.
    virtual QString whyNotWatchable(const KeyChord &) const { return {}; }

    // While paused, only the action that toggles the hotkeys acts. Every run
    // starts with the hotkeys on.
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }
    // While a window takes the key for a binding, no action acts: the key is
    // meant for that window.
    void setTakingKey(bool taking) { m_takingKey = taking; }

    // A press of the action's key, from whatever source: the platform's
    // subclass hands its presses in here, as do the commands of the running
    // program. Reaches the controls of that action (a control that a handler
    // removes meanwhile is skipped), unless the hotkeys are paused or a key is
    // being taken.
    void activate(HotkeyAction action);

    // Whether a key event of the program's own windows, with the window
    // system's keycode and Qt's modifiers, is a press (or release) of a key
    // that would act now: bound with exactly these modifiers to an action
    // that a control watches, with the hotkeys on and no key being taken.
    // The program's windows then leave the key to the hotkey.
    bool isWatchedKey(quint32 nativeKeycode, Qt::KeyboardModifiers modifiers) const;

protected:
    // The bindings have changed: a subclass watches the new keys.
    virtual void bindingsChanged() {}
    // The action bound to a key of this window system with exactly these
    // modifiers. Here none: no key is watched.
    virtual std::optional<HotkeyAction> actionOfKey(quint32 nativeKeycode,
                                                    Qt::KeyboardModifiers modifiers) const;

private:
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
};

// Made by the back end file of the build: the platform's back end, or, when
// hotkeys cannot work here, a plain HotkeyBackend after saying why with
// reportHotkeysUnavailable().
std::shared_ptr<HotkeyBackend> createHotkeyBackend();

// Says once per program run, on standard error, that hotkeys are off.
void reportHotkeysUnavailable(const QString &reason);
