#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

// Another client of the X server, driving it as a user would and watching it
// as a user sees it, for the tests and the benchmarks alike: its own
// connection, key presses and clicks through XTEST, the keyboard focus and
// grab, the keyboard mapping, the program's windows by title and the moment
// each is mapped, and their contents on the screen.
//
// As a game would, it can have a window of its own, filled with Background:
// the first takeFocus(), grabKeyboard() or goFullScreen() maps one (400 x 300
// at the top left corner) and keeps it. Under a window manager it waits for
// the manager before it maps that window and before it takes the focus.
class XDriver
{
public:
    using Clock = std::chrono::steady_clock;

    // The colour of its own window, 0xRRGGBB on a 24-bit screen.
    static constexpr uint32_t Background = 0x4f7942;

    // Connects to $DISPLAY.
    XDriver();
    // Releases the keys it still holds, so a failed test leaves none down, and
    // sets back the keyboard layout it found.
    ~XDriver();
    XDriver(const XDriver &) = delete;
    XDriver &operator=(const XDriver &) = delete;

    // Empty when the display and XTEST are usable; otherwise says why not.
    QString error() const { return m_error; }
    xcb_connection_t *connection() const { return m_connection; }

    // Keys by keycode, as the keyboard sends them. Each call returns once the
    // server has the request.
    void press(xcb_keycode_t keycode);
    void release(xcb_keycode_t keycode);
    void tap(xcb_keycode_t keycode);
    // Keys by keysym: the first keycode that the mapping gives it.
    void pressKey(xcb_keysym_t keysym);
    void releaseKey(xcb_keysym_t keysym);
    void tapKey(xcb_keysym_t keysym);
    // Presses the keys in order and releases them in reverse: {Control_L, z}.
    void chord(const QList<xcb_keysym_t> &keysyms);
    // Clicks the first button at a point of the window.
    void click(xcb_window_t window, int x, int y);

    // Gives the window the keyboard focus (XCB_NONE: no window has it).
    void focus(xcb_window_t window);
    // Asks the window's program to close it, as a window manager's close
    // button does (WM_DELETE_WINDOW).
    void requestClose(xcb_window_t window);
    // Gives its own window the keyboard focus.
    void takeFocus();
    bool hasFocus() const;
    // An active grab of the whole keyboard by its own window, as full-screen
    // games take it.
    bool grabKeyboard();
    // Asks the window manager to show its own window full screen
    // (_NET_WM_STATE_FULLSCREEN); true once the window covers the screen.
    bool goFullScreen();
    // How many key presses, and how many presses of a pointer button, its own
    // window has received since the last call.
    int takeKeyPresses();
    int takeClicks();

    // Returns once the server has handled every request sent so far, so the
    // events of those requests have gone out to every client.
    void sync() const;

    // The keyboard mapping: the first keycode of a keysym (0 if none), one
    // row of keysyms per keycode, and a keycode without keysyms (0 if none).
    xcb_keycode_t keycode(xcb_keysym_t keysym) const;
    QList<xcb_keysym_t> keysyms(xcb_keycode_t keycode) const;
    void setKeysyms(xcb_keycode_t keycode, const QList<xcb_keysym_t> &keysyms);
    xcb_keycode_t unusedKeycode() const;
    // The keyboard layouts of the server ("us", "us,de"), and others set as a
    // user switches them (setxkbmap); false when they could not be set.
    QString layout() const;
    bool setLayout(const QString &layout);
    // The modifier and lock state of the keyboard, and the modifier bit that
    // keysym sets (0 when it sets none).
    uint16_t keyboardState() const;
    uint16_t modifierMask(xcb_keysym_t keysym) const;

    // The root window of the screen, for pictures of the whole screen.
    xcb_window_t root() const { return m_root; }
    // The viewable windows whose title matches the pattern, of the process
    // `pid` (as the window says in _NET_WM_PID) or of any process (0).
    QList<xcb_window_t> windows(const QRegularExpression &title, qint64 pid = 0) const;
    QString titleOf(xcb_window_t window) const;

    struct Mapped
    {
        xcb_window_t window = XCB_NONE;
        Clock::time_point at;
        QString title;
    };
    // From now on every top-level window that is mapped is noted.
    void watchMappedWindows();
    // The first noted window with this title, waiting for it if need be. The
    // time is taken the moment the event is read from the socket.
    std::optional<Mapped> waitForMap(const QString &title, std::chrono::milliseconds patience);
    // Forgets the windows noted so far, and those whose map is on its way.
    void forgetMapped();

    struct Area
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    // A part of a window's contents as the server holds them now, four bytes
    // a pixel (blue, green, red, unused), as a 24-bit screen such as Xvfb's
    // stores them. Empty when the window is not viewable or the area lies
    // outside it.
    struct Image
    {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> pixels;

        // 0xRRGGBB
        uint32_t rgb(int x, int y) const;
        bool empty() const { return pixels.empty(); }
        bool operator==(const Image &) const = default;
        auto operator<=>(const Image &) const = default;
    };
    Image image(xcb_window_t window, const Area &area) const;
    // The whole window, at 0, 0 of itself; nothing when it is gone.
    std::optional<Area> area(xcb_window_t window) const;
    // The window's place on the screen and its size; nothing when it is gone.
    std::optional<Area> placeOf(xcb_window_t window) const;

private:
    xcb_window_t ownWindow();
    // Returns once the window manager, if one runs, has also handled every
    // event that came before: it maps, frames and focuses windows in its own
    // time.
    void syncWithWindowManager();
    void fakeKey(uint8_t type, xcb_keycode_t keycode);
    // Reads every event the server has sent; MapNotify, and key and button
    // presses of its own window are noted.
    void readEvents(bool wait, std::chrono::milliseconds patience = {});
    xcb_atom_t atom(const char *name) const;

    QString m_error;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_visualid_t m_visual = 0;
    xcb_window_t m_window = XCB_NONE;
    // Looked up once, and again after this client changes the mapping.
    mutable xcb_key_symbols_t *m_symbols = nullptr;
    xcb_atom_t m_netWmName = XCB_NONE;
    xcb_atom_t m_netWmPid = XCB_NONE;
    QList<xcb_keycode_t> m_held;
    // The layout before the first change, empty while there was none.
    QString m_savedLayout;
    std::deque<Mapped> m_mapped;
    int m_keyPresses = 0;
    int m_clicks = 0;
    // Never mapped: the window manager's answer about its frame tells that
    // the manager is done with what came before.
    xcb_window_t m_probe = XCB_NONE;
    xcb_atom_t m_requestFrameExtents = XCB_NONE;
    xcb_atom_t m_frameExtents = XCB_NONE;
    bool m_windowManager = false;
    bool m_probeAnswered = false;
};
