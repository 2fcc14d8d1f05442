#pragma once

#include "platform/hotkeys/hotkeyaction.h"
#include "platform/hotkeys/hotkeybindings.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <qnamespace.h>
#include <vector>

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
// keys, and the desktop's shortcuts may be another source of presses. On its
// own it is the back end of a platform without hotkeys: it never fires.
class HotkeyBackend : public std::enable_shared_from_this<HotkeyBackend>
{
public:
    virtual ~HotkeyBackend() = default;

    // The shared back end, made on first use.
    static std::shared_ptr<HotkeyBackend> acquire();
    // Makes backend the shared one for as long as anyone holds it, in place of
    // the build's; tests stand in back ends of their own this way.
    static void install(const std::shared_ptr<HotkeyBackend> &backend);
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
    // Whether the desktop has a dialog of its own for the program's keys that
    // the back end can open, and opens it.
    virtual bool offersDesktopKeySettings() const { return false; }
    virtual void openDesktopKeySettings() {}

    // Keeps another source of presses (the desktop's shortcuts) for as long
    // as this back end lives.
    void keepSource(std::unique_ptr<QObject> source);

    // The chord of each action. New bindings apply at once; storing them is
    // up to the caller.
    const HotkeyBindings &bindings() const { return m_bindings; }
    void setBindings(const HotkeyBindings &bindings);
    // Why this back end cannot watch the chord, for people; empty when it can.
    virtual QString whyNotWatchable(const KeyChord &) const { return {}; }
    // Whether two chords are one key, so that they cannot be two bindings.
    // Where no key map tells otherwise, only equal chords are.
    virtual bool isSameKey(const KeyChord &first, const KeyChord &second) const
    {
        return first == second;
    }

    // While paused, only the action that toggles the hotkeys acts. Every run
    // starts with the hotkeys on.
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }
    // While a window takes the key for a binding, no action acts: the key is
    // meant for that window.
    void setTakingKey(bool taking) { m_takingKey = taking; }

    // A press of the action's key as the platform's subclass reports it, and
    // of its shortcut as the desktop reports it. On XWayland one physical
    // press can reach the program twice, as a key through the X server and as
    // the desktop's shortcut: a report from one of the two within EchoMs of a
    // report of the same action from the other is that same press, and acts
    // no more.
    void deliverKeyPress(HotkeyAction action);
    void deliverDesktopShortcut(HotkeyAction action);
    static constexpr qint64 EchoMs = 150;

    // A press of the action's key, from whatever source (the commands of the
    // running program hand theirs in here). Reaches the controls of that
    // action (a control that a handler removes meanwhile is skipped), unless
    // the hotkeys are paused or a key is being taken.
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
    enum class PressSource
    {
        Keyboard,
        Desktop
    };
    bool isEcho(HotkeyAction action, PressSource source);
    // A press of the action acts now: no key is being taken, and the
    // hotkeys are on or the action turns them on.
    bool actsNow(HotkeyAction action) const;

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

    struct LastPress
    {
        PressSource source;
        QElapsedTimer since;
    };
    QHash<int, LastPress> m_lastPress; // by action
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
