#pragma once

#include <QList>
#include <QString>
#include <memory>

class VBHotKey;

// Watches the keyboard system-wide for the hotkey controls. One back end
// serves every control: it is made when the first control needs it and goes
// with the last one. This class keeps the controls and hands a press to those
// of its key; a platform's subclass (chosen at build time) watches the keys.
// On its own it is the back end of a platform without hotkeys: it never fires.
class HotkeyBackend : public std::enable_shared_from_this<HotkeyBackend>
{
public:
    virtual ~HotkeyBackend() = default;

    // The shared back end, made on first use.
    static std::shared_ptr<HotkeyBackend> acquire();

    void watch(VBHotKey *control);
    void unwatch(VBHotKey *control);

    // Handles at once every key event that the window system has sent so far,
    // so a caller (a test) can wait for the back end without sleeping.
    virtual void sync() {}

protected:
    // A press of vkey with no modifier held, or with the logo key and no other
    // modifier held (logoHeld). Reaches the controls of that key whose winkey
    // matches; a control that a handler destroys meanwhile is skipped.
    void deliver(int vkey, bool logoHeld);

private:
    QList<VBHotKey *> m_controls;
};

// Made by the back end file of the build: the platform's back end, or, when
// hotkeys cannot work here, a plain HotkeyBackend after saying why with
// reportHotkeysUnavailable().
std::shared_ptr<HotkeyBackend> createHotkeyBackend();

// Says once per program run, on standard error, that hotkeys are off.
void reportHotkeysUnavailable(const QString &reason);
