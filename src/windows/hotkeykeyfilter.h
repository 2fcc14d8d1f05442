#pragma once

#include <QObject>

// Keeps the keys that are bound as hotkeys away from the program's own
// windows. A hotkey acts wherever the focus is; while a window of the
// program has it, the key would otherwise also reach the focused control
// (keypad "/" typed into the spawn time box), and that control's handling,
// a message box say, could come before the hotkey's. So such a key acts only
// as the hotkey, as it does while another program has the focus. A key with
// modifiers that the hotkey does not take (Shift+Insert) is left alone.
//
// It filters the key events of the whole application for as long as it
// exists.
class HotkeyKeyFilter : public QObject
{
public:
    HotkeyKeyFilter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
