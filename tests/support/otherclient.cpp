#include "otherclient.h"

#include <QDeadlineTimer>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <utility>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace {
struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};
template <class T> using XcbPointer = std::unique_ptr<T, FreeDeleter>;
} // namespace

OtherClient::OtherClient() : m_connection(xcb_connect(nullptr, nullptr))
{
    if (!isConnected())
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_root = screen->root;
    m_window = xcb_generate_id(m_connection);
    const uint32_t values[] = {XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                      values);

    // A window manager answers a request for the frame size of a window that
    // is never mapped by setting that window's property.
    m_probe = xcb_generate_id(m_connection);
    const uint32_t probeValues[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_probe, m_root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK,
                      probeValues);
    m_requestFrameExtents = atom("_NET_REQUEST_FRAME_EXTENTS");
    m_frameExtents = atom("_NET_FRAME_EXTENTS");
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const XcbPointer<xcb_get_property_reply_t> manager{xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, check, XCB_ATOM_WINDOW, 0, 1),
        nullptr)};
    m_windowManager = manager && xcb_get_property_value_length(manager.get()) > 0;

    xcb_map_window(m_connection, m_window);
    // Under a window manager the window is mapped once it has framed it.
    syncWithWindowManager();
}

OtherClient::~OtherClient()
{
    if (isConnected()) {
        const auto held = m_held;
        for (xcb_keycode_t keycode : held)
            release(keycode);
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
    // After the window manager has given the focus to any window that the
    // program under test showed before, so it does not take it back.
    syncWithWindowManager();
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
    const XcbPointer<xcb_grab_keyboard_reply_t> reply{
        xcb_grab_keyboard_reply(m_connection,
                                xcb_grab_keyboard(m_connection, 0, m_window, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr)};
    return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
}

xcb_keycode_t OtherClient::keycode(xcb_keysym_t keysym) const
{
    // A fresh table each time: tests change the mapping.
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
    const XcbPointer<xcb_keycode_t> keycodes{xcb_key_symbols_get_keycode(symbols, keysym)};
    xcb_key_symbols_free(symbols);
    return keycodes ? keycodes.get()[0] : 0;
}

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
    m_held.removeAll(keycode);
}

void OtherClient::tap(xcb_keycode_t keycode)
{
    press(keycode);
    release(keycode);
}

void OtherClient::sync() const
{
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void OtherClient::syncWithWindowManager()
{
    sync();
    if (!m_windowManager)
        return;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = m_probe;
    request.type = m_requestFrameExtents;
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(m_connection);

    const QDeadlineTimer deadline(5000);
    pollfd connection{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    while (!deadline.hasExpired()) {
        const XcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)};
        if (!event) {
            if (xcb_connection_has_error(m_connection))
                return;
            ::poll(&connection, 1, int(deadline.remainingTime()));
            continue;
        }
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            ++m_keyPresses;
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto *change = reinterpret_cast<xcb_property_notify_event_t *>(event.get());
            if (change->window == m_probe && change->atom == m_frameExtents)
                return;
        }
    }
}

int OtherClient::takeKeyPresses()
{
    sync();
    int presses = std::exchange(m_keyPresses, 0);
    while (const XcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
            ++presses;
    }
    return presses;
}

xcb_atom_t OtherClient::atom(const char *name) const
{
    const XcbPointer<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
        nullptr)};
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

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
    if (!reply || wanted == 0)
        return 0;
    const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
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
    return QList<xcb_keysym_t>(row, row + reply->keysyms_per_keycode);
}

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
        if (!row.isEmpty() && row.count(XCB_NO_SYMBOL) == row.size())
            return xcb_keycode_t(keycode);
    }
    return 0;
}
