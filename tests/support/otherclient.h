#pragma once

#include <QList>
#include <xcb/xcb.h>

// Another X client on the same display, as a game would be: its own
// connection and window, filled with Background. It takes the keyboard focus
// or grabs the whole keyboard, goes full screen, types and clicks through
// XTest as the user would, and counts the presses and clicks its window gets.
class OtherClient
{
public:
    // 0xRRGGBB, on a 24-bit screen.
    static constexpr uint32_t Background = 0x4f7942;

    // On the display named, or on DISPLAY.
    explicit OtherClient(const char *display = nullptr);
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
    // Asks the window manager to show its window full screen
    // (_NET_WM_STATE_FULLSCREEN) and waits until it covers the screen.
    bool goFullScreen();

    // The first keycode of keysym in the current mapping, 0 if none.
    xcb_keycode_t keycode(xcb_keysym_t keysym) const;
    void press(xcb_keycode_t keycode);
    void release(xcb_keycode_t keycode);
    void tap(xcb_keycode_t keycode);
    void tapKeysym(xcb_keysym_t keysym) { tap(keycode(keysym)); }
    // Moves the pointer to a point of the screen and clicks the first button.
    void click(int x, int y);

    // Returns once the server has handled every request sent so far, so the
    // key events of those requests have gone out to every client.
    void sync() const;
    // How many key presses, and how many presses of a pointer button, its
    // window has received since the last call.
    int takeKeyPresses();
    int takeClicks();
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
    void readEvents();
    xcb_atom_t atom(const char *name) const;

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_window = XCB_NONE;
    QList<xcb_keycode_t> m_held;
    int m_keyPresses = 0;
    int m_clicks = 0;
};
