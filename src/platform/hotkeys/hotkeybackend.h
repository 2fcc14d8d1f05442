#pragma once

#include "platform/hotkeys/hotkeyaction.h"

#include <QList>
#include <QString>
#include <memory>
#include <qnamespace.h>

// One watched key: what the back end needs of a hotkey control.
class HotkeyWatch
{
public:
    // The key as a Windows virtual-key code (45 Insert, 33 Page Up, 36 Home,
    // 111 numeric keypad divide, 106 numeric keypad multiply), and whether
    // the logo key must be held with it.
    virtual int vkey() const = 0;
    virtual bool winkey() const = 0;
    virtual void keyPressed() = 0;

protected:
    ~HotkeyWatch() = default;
};

// Watches the keyboard system-wide for the hotkey controls. One back end
// serves every control: it is made when the first control needs it and goes
// with the last one. This class keeps the watches and hands a press to those
// of its key; a platform's subclass (chosen at build time) watches the keys.
// On its own it is the back end of a platform without hotkeys: it never fires.
class HotkeyBackend : public std::enable_shared_from_this<HotkeyBackend>
{
public:
    virtual ~HotkeyBackend() = default;

    // The shared back end, made on first use.
    static std::shared_ptr<HotkeyBackend> acquire();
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

    // A press of vkey with no modifier held, or with the logo key and no other
    // modifier held (logoHeld), as the platform's subclass reports it; other
    // sources of presses hand theirs in here too. Reaches the watches of that
    // key whose winkey matches; a watch that a handler removes meanwhile is
    // skipped.
    void deliver(int vkey, bool logoHeld);

    // The action's control acts as if its key was pressed.
    void activate(HotkeyAction action);

    // Whether a key event of the program's own windows, with the window
    // system's keycode and Qt's modifiers, is a press (or release) that a
    // control watches: its key, held with exactly the modifiers the control
    // wants. The program's windows then leave the key to the hotkey. Here no
    // key is watched.
    virtual bool isWatchedKey(quint32 nativeKeycode, Qt::KeyboardModifiers modifiers) const;

protected:
    // Whether a control watches vkey with the logo key held or not.
    bool watches(int vkey, bool logoHeld) const;

private:
    struct Watched
    {
        HotkeyWatch *watch;
        quint64 serial; // tells a watch from a later one at the same address
    };
    QList<Watched> m_watches;
    quint64 m_nextSerial = 0;
};

// Made by the back end file of the build: the platform's back end, or, when
// hotkeys cannot work here, a plain HotkeyBackend after saying why with
// reportHotkeysUnavailable().
std::shared_ptr<HotkeyBackend> createHotkeyBackend();

// Says once per program run, on standard error, that hotkeys are off.
void reportHotkeysUnavailable(const QString &reason);
