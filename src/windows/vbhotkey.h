#pragma once

#include "platform/hotkeys/hotkeybackend.h"

#include <QObject>
#include <memory>

// A system-wide hotkey as a window hosts it. From its construction until its
// destruction (the window's unload) every press of its key raises
// HotkeyPressed on the user-interface thread, whichever application has the
// keyboard focus and whether or not the window is visible.
//
// A press counts when the key goes down with no Shift, Ctrl, Alt or logo key
// held (with the logo key and nothing else when winkey is set), whatever the
// lock keys are; a key that is still held and repeats does not count again.
// Presses are ignored while one of the program's message boxes is open, so a
// held or repeated key cannot stack message boxes.
//
// Where the platform offers no system-wide hotkeys the control still exists,
// and it never fires.
class VBHotKey : public QObject, public HotkeyWatch
{
    Q_OBJECT
    Q_PROPERTY(int vkey READ vkey CONSTANT)
    Q_PROPERTY(bool winkey READ winkey CONSTANT)

public:
    // vkey is the key as a Windows virtual-key code: 45 Insert, 33 Page Up,
    // 36 Home, 111 numeric keypad divide, 106 numeric keypad multiply. Other
    // codes are accepted and never fire. winkey: whether the logo key must be
    // held with the key.
    VBHotKey(int vkey, bool winkey, QObject *parent = nullptr);
    ~VBHotKey() override;

    int vkey() const override { return m_vkey; }
    bool winkey() const override { return m_winkey; }

Q_SIGNALS:
    void HotkeyPressed();

private:
    void keyPressed() override;

    const int m_vkey;
    const bool m_winkey;
    std::shared_ptr<HotkeyBackend> m_backend;
};
