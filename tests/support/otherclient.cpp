/*
 * Drives a second X connection over plain xcb, so that tests can act as another program and see
 * what input reaches it. The constructor creates and maps one window on the first screen, and the
 * other methods work on that window or on the shared keyboard and pointer. Input is faked through
 * XTest and so enters the server like real input, while the presses delivered to the window wait
 * in the connection's queue until a take call counts them. Keys pressed are kept in m_held until
 * released, which is what the destructor relies on. A failed request shows up as false, 0 or an
 * empty list, not as an exception.
 */
#include "otherclient.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <utility>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace {
// xcb hands out replies and events as malloc'ed memory that the caller must give back with free(),
// so the default deleter of unique_ptr would be wrong here.
struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};
template <class T> using XcbPointer = std::unique_ptr<T, FreeDeleter>;
} // namespace

OtherClient::OtherClient(const char *display) : m_connection(xcb_connect(display, nullptr))
{
    // xcb_connect returns an object even when it fails, so m_connection can still be passed to
    // xcb_disconnect. The window ids stay XCB_NONE then.
    if (!isConnected())
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_root = screen->root;
    m_window = xcb_generate_id(m_connection);
    // The values must stand in the order of the bits in the value mask: the back pixel before the
    // event mask. Without the two event masks the server would report no presses to this window.
    const uint32_t values[] = {Background, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(m_connection, m_window);
    sync();
}

OtherClient::~OtherClient()
{
    if (isConnected()) {
        // A copy, because release() removes entries from m_held while the loop runs.
        const auto held = m_held;
        for (xcb_keycode_t keycode : held)
            release(keycode);
        // The round trip makes sure the server has handled the releases before the connection goes
        // away.
        sync();
    }
    xcb_disconnect(m_connection);
}

bool OtherClient::isConnected() const
{
    return xcb_connection_has_error(m_connection) == 0;
}

void OtherClient::takeFocus()
{
    // X refuses the focus to a window that is not viewable, so this depends on the constructor
    // having mapped it. If the window is unmapped later, the focus reverts to the pointer root.
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
    sync();
}

bool OtherClient::hasFocus() const
{
    const XcbPointer<xcb_get_input_focus_reply_t> reply{
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)};
    return reply && reply->focus == m_window;
}

bool OtherClient::grabKeyboard()
{
    // With owner_events 0, the key events of the grab are reported to m_window, so readEvents()
    // counts them whatever window has the focus. The async modes keep keyboard and pointer events
    // flowing. The server refuses the grab while another client holds one, which gives false here.
    const XcbPointer<xcb_grab_keyboard_reply_t> reply{
        xcb_grab_keyboard_reply(m_connection,
                                xcb_grab_keyboard(m_connection, 0, m_window, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr)};
    return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
}

bool OtherClient::goFullScreen()
{
    // The message that _NET_WM_STATE asks a window manager to send: add the
    // state, from a normal application.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_window;
    message.type = atom("_NET_WM_STATE");
    message.data.data32[0] = 1; // _NET_WM_STATE_ADD
    // data32[2] could name a second state to change; it stays 0 from the initialisation.
    message.data.data32[1] = atom("_NET_WM_STATE_FULLSCREEN");
    message.data.data32[3] = 1;
    // The request goes to the root window with the masks a window manager selects there; sent to
    // m_window itself, it would not reach the manager.
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(m_connection);

    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    // 200 tries with 25 ms between them give the window manager about 5 s.
    for (int attempt = 0; attempt < 200; ++attempt) {
        const XcbPointer<xcb_get_geometry_reply_t> geometry{xcb_get_geometry_reply(
            m_connection, xcb_get_geometry(m_connection, m_window), nullptr)};
        // A window manager may put the window inside a frame, and its geometry is then relative to
        // that frame. Translating the point 0,0 to the root gives the true position on the screen.
        const XcbPointer<xcb_translate_coordinates_reply_t> origin{xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, m_window, m_root, 0, 0),
            nullptr)};
        if (geometry && origin && origin->dst_x == 0 && origin->dst_y == 0 &&
            geometry->width == screen->width_in_pixels &&
            geometry->height == screen->height_in_pixels)
            return true;
        usleep(25000);
    }
    return false;
}

// The button events carry no position: they happen where the motion has put the pointer, so the
// motion must come first. The click goes to whatever window lies there, and takeClicks() sees it
// only if that is this client's. Both coordinates must fit into 16 bits.
void OtherClient::click(int x, int y)
{
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(x),
                        int16_t(y), 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

// Creates the atom if the server does not know it yet, so XCB_ATOM_NONE means that the request
// failed.
xcb_atom_t OtherClient::atom(const char *name) const
{
    const XcbPointer<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
        nullptr)};
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_keycode_t OtherClient::keycode(xcb_keysym_t keysym) const
{
    // A fresh table each time: tests change the mapping.
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
    // The result is a list of its own, ended by XCB_NO_SYMBOL, or null when no key has the keysym.
    // It stays valid after the table is freed.
    const XcbPointer<xcb_keycode_t> keycodes{xcb_key_symbols_get_keycode(symbols, keysym)};
    xcb_key_symbols_free(symbols);
    return keycodes ? keycodes.get()[0] : 0;
}

// Flushes without waiting for the server; call sync() where the next step needs the key to be down
// already.
void OtherClient::press(xcb_keycode_t keycode)
{
    xcb_test_fake_input(m_connection, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_connection);
    m_held.append(keycode);
}

void OtherClient::release(xcb_keycode_t keycode)
{
    xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                        0);
    xcb_flush(m_connection);
    // Removes every entry of the keycode, so a key pressed twice and released once no longer
    // counts as held.
    m_held.removeAll(keycode);
}

void OtherClient::tap(xcb_keycode_t keycode)
{
    press(keycode);
    release(keycode);
}

// The server handles the requests of one connection in order, so the answer to this one proves
// that the earlier ones are done. The focus itself is of no interest, and the reply is freed
// unread.
void OtherClient::sync() const
{
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void OtherClient::readEvents()
{
    // Events the server sent before its reply are in the queue once the reply is here, so the loop
    // below finds them without waiting.
    sync();
    while (const XcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
        // The top bit marks events sent by another client with SendEvent. Masking it counts those
        // too: 0x82 becomes 2, a key press. Errors have type 0 and are dropped.
        const int type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS)
            ++m_keyPresses;
        else if (type == XCB_BUTTON_PRESS)
            ++m_clicks;
    }
}

// One read counts both kinds and resets only its own counter: after 2 key presses and 1 click this
// returns 2, and takeClicks() still returns 1 afterwards.
int OtherClient::takeKeyPresses()
{
    readEvents();
    return std::exchange(m_keyPresses, 0);
}

int OtherClient::takeClicks()
{
    readEvents();
    return std::exchange(m_clicks, 0);
}

// The low eight bits are the modifiers and locks; pointer buttons held down appear in the bits
// above them.
uint16_t OtherClient::keyboardState() const
{
    const XcbPointer<xcb_query_pointer_reply_t> reply{
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr)};
    return reply ? reply->mask : 0;
}

uint16_t OtherClient::modifierMask(xcb_keysym_t keysym) const
{
    const xcb_keycode_t wanted = keycode(keysym);
    const XcbPointer<xcb_get_modifier_mapping_reply_t> reply{xcb_get_modifier_mapping_reply(
        m_connection, xcb_get_modifier_mapping(m_connection), nullptr)};
    // Unused places in the modifier table hold 0, so a keysym without a keycode would otherwise
    // match one of them.
    if (!reply || wanted == 0)
        return 0;
    const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            // The table has eight rows of perModifier keycodes. With 4 per row, a match at index 9
            // is in row 2, Control, and gives the mask 1 << 2 = 4.
            if (keycodes[modifier * perModifier + i] == wanted)
                return uint16_t(1u << modifier);
        }
    }
    return 0;
}

QList<xcb_keysym_t> OtherClient::keysyms(xcb_keycode_t keycode) const
{
    const XcbPointer<xcb_get_keyboard_mapping_reply_t> reply{xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, keycode, 1), nullptr)};
    if (!reply)
        return {};
    const xcb_keysym_t *row = xcb_get_keyboard_mapping_keysyms(reply.get());
    // The row is as wide as the server's table, so unused places at its end are XCB_NO_SYMBOL.
    return QList<xcb_keysym_t>(row, row + reply->keysyms_per_keycode);
}

// Replaces the row for the whole server, not just for this client, so a test that needs the old
// mapping must save keysyms() first.
void OtherClient::setKeysyms(xcb_keycode_t keycode, const QList<xcb_keysym_t> &keysyms)
{
    xcb_change_keyboard_mapping(m_connection, 1, keycode, uint8_t(keysyms.size()),
                                keysyms.constData());
    sync();
}

xcb_keycode_t OtherClient::unusedKeycode() const
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    for (int keycode = setup->max_keycode; keycode >= setup->min_keycode; --keycode) {
        const QList<xcb_keysym_t> row = keysyms(xcb_keycode_t(keycode));
        // An empty row means that the query failed; without the first test its count of 0 would
        // equal its size of 0 and pass for an unused key.
        if (!row.isEmpty() && row.count(XCB_NO_SYMBOL) == row.size())
            return xcb_keycode_t(keycode);
    }
    return 0;
}
