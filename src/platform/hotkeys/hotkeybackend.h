#pragma once

#include "platform/hotkeys/hotkeyaction.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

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
    // The shared back end if a control holds it now, without making one.
    static std::shared_ptr<HotkeyBackend> existing();

    void watch(HotkeyWatch *watch);
    void unwatch(HotkeyWatch *watch);

    // Handles at once every key event that the window system has sent so far,
    // so a caller (a test) can wait for the back end without sleeping.
    virtual void sync() {}

    // Whether the desktop chooses the keys (its own shortcut settings bind
    // them), rather than this program: while the desktop's shortcuts serve.
    virtual bool desktopChoosesKeys() const { return m_desktopShortcutsServe; }
    void setDesktopShortcutsServe(bool serve) { m_desktopShortcutsServe = serve; }

    // Keeps another source of presses (the desktop's shortcuts) for as long
    // as this back end lives.
    void keepSource(std::unique_ptr<QObject> source);

    // A press of vkey with no modifier held, or with the logo key and no other
    // modifier held (logoHeld), as the platform's subclass reports it; other
    // sources of presses hand theirs in here too. Reaches the watches of that
    // key whose winkey matches; a watch that a handler removes meanwhile is
    // skipped.
    void deliver(int vkey, bool logoHeld);

    // A press of the action's shortcut as the desktop reports it. On XWayland
    // one physical press can reach the program twice, as a key through the X
    // server and as the desktop's shortcut: a report from one of the two
    // within EchoMs of a report of the same key from the other is that same
    // press, and acts no more.
    void deliverDesktopShortcut(HotkeyAction action);
    static constexpr qint64 EchoMs = 150;

    // The action's control acts as if its key was pressed.
    void activate(HotkeyAction action);

private:
    enum class PressSource
    {
        Keyboard,
        Desktop
    };
    bool isEcho(int vkey, PressSource source);
    void pressWatches(int vkey, bool logoHeld);

    struct Watched
    {
        HotkeyWatch *watch;
        quint64 serial; // tells a watch from a later one at the same address
    };
    QList<Watched> m_watches;
    quint64 m_nextSerial = 0;

    struct LastPress
    {
        PressSource source;
        QElapsedTimer since;
    };
    QHash<int, LastPress> m_lastPress;
    bool m_desktopShortcutsServe = false;
    std::vector<std::unique_ptr<QObject>> m_sources;
};

// The back end of this run (hotkeybackendchoice.cpp): the keyboard's, the
// desktop's shortcuts, both, or a plain HotkeyBackend that never fires.
std::shared_ptr<HotkeyBackend> createHotkeyBackend();

// Made by the keyboard back end file of the build (VORLENT_HOTKEY_BACKEND):
// a back end that watches the keys, or nullptr with the reason why it cannot.
std::shared_ptr<HotkeyBackend> createKeyboardHotkeyBackend(QString &reason);

// Says once per program run, on standard error, that hotkeys are off.
void reportHotkeysUnavailable(const QString &reason);
