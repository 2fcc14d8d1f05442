#pragma once

#include "benchclock.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

// Drives the X server as a user would and watches it as a user sees it: its
// own connection, key presses and clicks through XTEST, and the moments at
// which top-level windows are mapped (MapNotify on the root window, read as
// soon as the socket has it).
class XDriver
{
public:
    XDriver();
    ~XDriver();
    XDriver(const XDriver &) = delete;
    XDriver &operator=(const XDriver &) = delete;

    // Empty when the display and XTEST are usable; otherwise says why not.
    const std::string &error() const { return m_error; }

    struct Mapped
    {
        xcb_window_t window = XCB_NONE;
        TimePoint at;
        std::string title;
    };
    // From now on every top-level window that is mapped is noted.
    void watchMappedWindows();
    // The first noted window with this title, waiting for it if need be.
    std::optional<Mapped> waitForMap(const std::string &title, std::chrono::milliseconds patience);
    // Forgets the windows noted so far, and those whose map is on its way.
    void forgetMapped();

    // Gives the window the keyboard focus and waits until the server did it.
    void focus(xcb_window_t window);
    // Presses and releases a key; returns when the server has the request.
    void key(uint32_t keysym);
    void keyDown(uint32_t keysym);
    void keyUp(uint32_t keysym);
    // Clicks the first button at a point of the window.
    void click(xcb_window_t window, int x, int y);

    struct Area
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    // A part of a window's contents as the server holds them now, four bytes
    // a pixel (blue, green, red, unused), as a 24-bit screen such as the
    // benchmark command's Xvfb stores them. Empty when the window is not
    // viewable or the area lies outside it.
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
    Image image(xcb_window_t window, const Area &area);
    // The window's own size, at 0, 0; nothing when it is gone.
    std::optional<Area> area(xcb_window_t window);

private:
    void fakeKey(uint32_t keysym, uint8_t type);
    void sync();
    std::string titleOf(xcb_window_t window);
    xcb_atom_t atom(const char *name);

    std::string m_error;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_key_symbols_t *m_symbols = nullptr;
    xcb_atom_t m_netWmName = XCB_NONE;
    std::deque<Mapped> m_mapped;
};
