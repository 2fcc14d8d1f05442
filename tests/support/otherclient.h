#pragma once

#include <QList>
#include <xcb/xcb.h>

// Another X client on the same display, as a game would be: its own
// connection and a window, mapped by the time it is made. It takes the
// keyboard focus or grabs the whole keyboard, and it types through XTest as
// the user would.
class OtherClient
{
public:
    OtherClient();
    // Releases the keys it still holds, so a failed test leaves none down.
    ~OtherClient();
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    bool isConnected() const;
    xcb_connection_t *connection() const { return m_connection; }

    // Maps its window and gives it the keyboard focus.
    void takeFocus();
    bool hasFocus() const;
    // An active grab of the whole keyboard, as full-screen games take it.
    bool grabKeyboard();

    // The first keycode of keysym in the current mapping, 0 if none.
    xcb_keycode_t keycode(xcb_keysym_t keysym) const;
    void press(xcb_keycode_t keycode);
    void release(xcb_keycode_t keycode);
    void tap(xcb_keycode_t keycode);
    void tapKeysym(xcb_keysym_t keysym) { tap(keycode(keysym)); }

    // Returns once the server has handled every request sent so far, so the
    // key events of those requests have gone out to every client.
    void sync() const;
    // How many key presses its window has received since the last call.
    int takeKeyPresses();
    // The modifier and lock state of the keyboard, and the modifier bit that
    // keysym sets (0 when it sets none).
    uint16_t keyboardState() const;
    uint16_t modifierMask(xcb_keysym_t keysym) const;

    // The keyboard mapping, one row of keysyms per keycode.
    QList<xcb_keysym_t> keysyms(xcb_keycode_t keycode) const;
    void setKeysyms(xcb_keycode_t keycode, const QList<xcb_keysym_t> &keysyms);
    // A keycode that the mapping leaves without keysyms, 0 if none.
    xcb_keycode_t unusedKeycode() const;

private:
    // Returns once the window manager, if one runs, has also handled every
    // event that came before: it maps, frames and focuses windows in its own
    // time.
    void syncWithWindowManager();
    xcb_atom_t atom(const char *name) const;

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_window = XCB_NONE;
    QList<xcb_keycode_t> m_held;
    // Key presses read while waiting for the window manager.
    int m_keyPresses = 0;
    bool m_windowManager = false;
    // Never mapped: the window manager's answers to it tell that it is done.
    xcb_window_t m_probe = XCB_NONE;
    xcb_atom_t m_requestFrameExtents = XCB_ATOM_NONE;
    xcb_atom_t m_frameExtents = XCB_ATOM_NONE;
};
