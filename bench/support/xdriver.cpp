/*
 * Sends input to an X server and notes windows as they are mapped, all over one xcb connection.
 * The constructor stops at the first problem and leaves it in error(), which has to be checked
 * before other calls. watchMappedWindows() has to come before waitForMap(), which moves map events
 * from the connection into m_mapped and hands out the one asked for. Events that arrive while
 * another method waits for a reply stay queued in xcb until then.
 */
#include "xdriver.h"

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <xcb/xtest.h>

XDriver::XDriver()
{
    // xcb_connect returns an object even on failure, and that one must be disconnected as well, as
    // the destructor does.
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection)) {
        m_error = "cannot connect to the X server";
        return;
    }
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(m_connection, &xcb_test_id);
    if (!xtest || !xtest->present) {
        m_error = "the X server has no XTEST extension";
        return;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_symbols = xcb_key_symbols_alloc(m_connection);
    m_netWmName = atom("_NET_WM_NAME");
}

XDriver::~XDriver()
{
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    xcb_disconnect(m_connection);
}

void XDriver::watchMappedWindows()
{
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    // Once this returns the server has the mask, so a window mapped from here on is reported.
    sync();
}

std::optional<XDriver::Mapped> XDriver::waitForMap(const std::string &title,
                                                   std::chrono::milliseconds patience)
{
    const TimePoint deadline = BenchClock::now() + patience;
    for (;;) {
        for (auto noted = m_mapped.begin(); noted != m_mapped.end(); ++noted) {
            if (noted->title == title) {
                // Taken out of the list, so the next call with this title finds another window;
                // those with other titles stay noted.
                const Mapped found = *noted;
                m_mapped.erase(noted);
                return found;
            }
        }
        // Events that xcb has already read, then the socket. The time is taken
        // when the event is read, before anything else is done.
        xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
        if (!event) {
            if (xcb_connection_has_error(m_connection))
                return std::nullopt;
            // Rounded up: 0.4 ms left waits 1 ms, where rounding down would give 0 and end the
            // wait early.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - BenchClock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd socket{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&socket, 1, int(left.count()));
            continue;
        }
        const TimePoint at = BenchClock::now();
        // The top bit marks an event made with SendEvent and is not part of the type.
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (!map->override_redirect)
                m_mapped.push_back({map->window, at, titleOf(map->window)});
        }
        std::free(event);
    }
}

void XDriver::forgetMapped()
{
    // Events and replies arrive in order, so maps from before this round trip are in xcb's queue
    // when it ends, and the loop drains them.
    sync();
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
        std::free(event);
    m_mapped.clear();
}

void XDriver::focus(xcb_window_t window)
{
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    sync();
}

void XDriver::key(uint32_t keysym)
{
    fakeKey(keysym, XCB_KEY_PRESS);
    fakeKey(keysym, XCB_KEY_RELEASE);
    xcb_flush(m_connection);
}

void XDriver::keyDown(uint32_t keysym)
{
    fakeKey(keysym, XCB_KEY_PRESS);
    xcb_flush(m_connection);
}

void XDriver::keyUp(uint32_t keysym)
{
    fakeKey(keysym, XCB_KEY_RELEASE);
    xcb_flush(m_connection);
}

void XDriver::fakeKey(uint32_t keysym, uint8_t type)
{
    // The first keycode that carries the keysym is used, with no modifier pressed for it; a keysym
    // the keyboard lacks sends nothing. The callers flush.
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
    if (!codes)
        return;
    xcb_test_fake_input(m_connection, type, codes[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    std::free(codes);
}

void XDriver::click(xcb_window_t window, int x, int y)
{
    // The pointer is moved in root coordinates: with the window at 100, 50 the point 408, 280
    // becomes 508, 330. The button press goes to whatever window is on top there.
    xcb_translate_coordinates_reply_t *place = xcb_translate_coordinates_reply(
        m_connection,
        xcb_translate_coordinates(m_connection, window, m_root, int16_t(x), int16_t(y)), nullptr);
    if (!place)
        return;
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, place->dst_x,
                        place->dst_y, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    std::free(place);
    xcb_flush(m_connection);
}

uint32_t XDriver::Image::rgb(int x, int y) const
{
    // Rows follow each other without padding: in an image 10 wide, pixel 3, 2 starts at byte (2 *
    // 10 + 3) * 4 = 92, with red at 94. The point must lie inside the image.
    const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    return uint32_t(pixels[at + 2]) << 16 | uint32_t(pixels[at + 1]) << 8 | pixels[at];
}

XDriver::Image XDriver::image(xcb_window_t window, const Area &area)
{
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(area.x),
                      int16_t(area.y), uint16_t(area.width), uint16_t(area.height), ~0u),
        nullptr);
    Image image;
    if (!reply)
        return image;
    const uint8_t *data = xcb_get_image_data(reply);
    const auto length = std::size_t(xcb_get_image_data_length(reply));
    // A screen with two bytes a pixel gives half this length; the image then stays empty, so rgb()
    // can count on four.
    if (length == std::size_t(area.width) * std::size_t(area.height) * 4) {
        image.width = area.width;
        image.height = area.height;
        image.pixels.assign(data, data + length);
    }
    std::free(reply);
    return image;
}

std::optional<XDriver::Area> XDriver::area(xcb_window_t window)
{
    xcb_get_geometry_reply_t *reply =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    if (!reply)
        return std::nullopt;
    const Area area{0, 0, reply->width, reply->height};
    std::free(reply);
    return area;
}

void XDriver::sync()
{
    // The server handles a connection's requests in order, so the answer to this one shows that
    // the earlier ones are done.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

xcb_atom_t XDriver::atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return result;
}

std::string XDriver::titleOf(xcb_window_t window)
{
    // WM_NAME is read only when _NET_WM_NAME is missing or empty. The length 256 counts 4-byte
    // units, so a title is cut at 1024 bytes.
    for (const xcb_atom_t property : {m_netWmName, xcb_atom_t(XCB_ATOM_WM_NAME)}) {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr);
        std::string title;
        if (reply) {
            title.assign(static_cast<const char *>(xcb_get_property_value(reply)),
                         std::size_t(xcb_get_property_value_length(reply)));
            std::free(reply);
        }
        if (!title.empty())
            return title;
    }
    return {};
}
