#pragma once

#include "platform/hotkeys/hotkeydispatcher.h"

#include <QObject>
#include <memory>

// A system-wide hotkey as a window hosts it: the control of one action. From
// its construction until its destruction (the window's unload) every press of
// the action's key raises HotkeyPressed on the user-interface thread,
// whichever application has the keyboard focus and whether or not the window
// is visible. The key is the one the user bound to the action (its default
// until then); an unbound action's control never fires from the keyboard.
//
// A press counts when the key goes down with exactly the modifiers of its
// binding held, whatever the lock keys are; a key that is still held and
// repeats does not count again. Presses are ignored while one of the
// program's message boxes is open, so a held or repeated key cannot stack
// message boxes, and while the hotkeys are paused (but for the key that
// resumes them).
//
// Where the platform offers no system-wide hotkeys the control still exists,
// and it never fires.
class VBHotKey : public QObject, public HotkeyWatch
{
    Q_OBJECT
    // The key the control was designed with, as a Windows virtual-key code
    // (45 Insert, 33 Page Up, 36 Home, 111 numeric keypad divide, 106 numeric
    // keypad multiply; 0 for the actions that came unbound), and whether the
    // logo key was designed to be held with it: never. The key that fires the
    // control is its action's binding.
    Q_PROPERTY(int vkey READ vkey CONSTANT)
    Q_PROPERTY(bool winkey READ winkey CONSTANT)

public:
    explicit VBHotKey(HotkeyAction action, QObject *parent = nullptr);
    ~VBHotKey() override;

    HotkeyAction action() const override { return m_action; }
    int vkey() const { return hotkeyActionInfo(m_action).vkey; }
    bool winkey() const { return false; }

Q_SIGNALS:
    void HotkeyPressed();

private:
    void keyPressed() override;

    const HotkeyAction m_action;
    std::shared_ptr<HotkeyDispatcher> m_dispatcher;
};
