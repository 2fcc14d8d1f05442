/*
 * Acts as the user of an X server over one xcb connection: it sends keys, clicks and focus
 * changes, and reads back windows, titles, pixels and keyboard state. Requests are only queued
 * until a flush or a reply, so sync() makes a round trip where the server must have handled them
 * first. Events pass through readEvents(), which sorts them into counters, the list of mapped
 * windows and the window manager's answer; the take and wait methods use these up. The destructor
 * releases held keys and puts the keyboard layout back.
 */
#include "xdriver.h"

#include <QProcess>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <thread>
#include <utility>
#include <xcb/xtest.h>

namespace {

// xcb allocates its replies with malloc, so they must go back through free and not delete.
struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};
template <class T> using XcbPointer = std::unique_ptr<T, FreeDeleter>;

} // namespace

XDriver::XDriver() : m_connection(xcb_connect(nullptr, nullptr))
{
    // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
    // destructor can disconnect in either case.
    if (xcb_connection_has_error(m_connection)) {
        m_error = QStringLiteral("cannot connect to the X server");
        return;
    }
    // This reply belongs to the connection and must not be freed, so it is not in an XcbPointer.
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(m_connection, &xcb_test_id);
    if (!xtest || !xtest->present) {
        m_error = QStringLiteral("the X server has no XTEST extension");
        return;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_root = screen->root;
    m_visual = screen->root_visual;
    m_netWmName = atom("_NET_WM_NAME");
    m_netWmPid = atom("_NET_WM_PID");

    // A window manager answers a request for the frame size of a window that
    // is never mapped by setting that window's property.
    m_probe = xcb_generate_id(m_connection);
    // Selected at creation, so that the answer reaches readEvents() as a PropertyNotify for this
    // window.
    const uint32_t probeValues[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_probe, m_root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, m_visual, XCB_CW_EVENT_MASK, probeValues);
    m_requestFrameExtents = atom("_NET_REQUEST_FRAME_EXTENTS");
    m_frameExtents = atom("_NET_FRAME_EXTENTS");
    const XcbPointer<xcb_get_property_reply_t> manager{xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW,
                         0, 1),
        nullptr)};
    // A window manager that follows EWMH sets this property on the root window. Without one nobody
    // would answer the probe, and syncWithWindowManager() leaves it at the plain round trip.
    m_windowManager = manager && xcb_get_property_value_length(manager.get()) > 0;
}

XDriver::~XDriver()
{
    // After a failed start there is no connection or no XTEST to release keys with, so only the
    // clean-up below remains.
    if (m_error.isEmpty()) {
        // A copy, as release() takes each key out of m_held while the loop runs.
        const auto held = m_held;
        for (xcb_keycode_t keycode : held)
            release(keycode);
        sync();
        // Empty unless setLayout() has been called.
        if (!m_savedLayout.isEmpty())
            setLayout(m_savedLayout);
    }
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    xcb_disconnect(m_connection);
}

void XDriver::press(xcb_keycode_t keycode)
{
    // keycode() gives 0 for a keysym that no key has. Such a key is neither sent nor noted as
    // held.
    if (keycode == 0)
        return;
    fakeKey(XCB_KEY_PRESS, keycode);
    m_held.append(keycode);
}

void XDriver::release(xcb_keycode_t keycode)
{
    fakeKey(XCB_KEY_RELEASE, keycode);
    // Takes out every entry of the key, so one release is enough after two presses in a row.
    m_held.removeAll(keycode);
}

void XDriver::tap(xcb_keycode_t keycode)
{
    press(keycode);
    release(keycode);
}

void XDriver::pressKey(xcb_keysym_t keysym)
{
    press(keycode(keysym));
}

void XDriver::releaseKey(xcb_keysym_t keysym)
{
    // Looks the keysym up again, so the layout must still be that of the press, or another key is
    // released.
    release(keycode(keysym));
}

void XDriver::tapKey(xcb_keysym_t keysym)
{
    tap(keycode(keysym));
}

void XDriver::chord(const QList<xcb_keysym_t> &keysyms)
{
    for (xcb_keysym_t keysym : keysyms)
        pressKey(keysym);
    // Released in reverse, so that the modifiers still hold when the last key goes up: Ctrl,
    // Shift, A comes up as A, Shift, Ctrl.
    for (auto keysym = keysyms.crbegin(); keysym != keysyms.crend(); ++keysym)
        releaseKey(*keysym);
}

void XDriver::fakeKey(uint8_t type, xcb_keycode_t keycode)
{
    if (keycode == 0)
        return;
    xcb_test_fake_input(m_connection, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // Sends the event out now but does not wait until the server has handled it; that takes a
    // sync().
    xcb_flush(m_connection);
}

void XDriver::click(xcb_window_t window, int x, int y)
{
    // XTEST moves the pointer in root coordinates, so the point in the window is translated first.
    // A window that is gone gives no reply, and then nothing is clicked.
    const XcbPointer<xcb_translate_coordinates_reply_t> place{xcb_translate_coordinates_reply(
        m_connection,
        xcb_translate_coordinates(m_connection, window, m_root, int16_t(x), int16_t(y)), nullptr)};
    if (!place)
        return;
    // Detail 0 makes the motion absolute. The button events carry no position and act where the
    // pointer now is.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, place->dst_x,
                        place->dst_y, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_connection);
}

void XDriver::focus(xcb_window_t window)
{
    // After the window manager has given the focus where earlier events made
    // it (a window the program under test showed, or the fallback when a
    // focused window went), so it does not take it back.
    syncWithWindowManager();
    // The server refuses the focus to a window that is not viewable, so window must be mapped by
    // now.
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    sync();
}

void XDriver::requestClose(xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    // Asks the program to close the window, as a title bar's close button does; the program
    // decides what happens. With an empty event mask the message goes to the client that created
    // the window.
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&message));
    sync();
}

void XDriver::takeFocus()
{
    focus(ownWindow());
}

bool XDriver::hasFocus() const
{
    const XcbPointer<xcb_get_input_focus_reply_t> reply{
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)};
    // The focus can be XCB_NONE, and so is m_window before ownWindow() has made it. Without the
    // check in the middle the two would count as equal.
    return reply && m_window != XCB_NONE && reply->focus == m_window;
}

bool XDriver::grabKeyboard()
{
    const XcbPointer<xcb_grab_keyboard_reply_t> reply{
        xcb_grab_keyboard_reply(m_connection,
                                xcb_grab_keyboard(m_connection, 0, ownWindow(), XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr)};
    // The server replies even when it refuses, for example while another client holds the
    // keyboard, so the status decides.
    return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
}

xcb_window_t XDriver::ownWindow()
{
    // Made at first use and then kept, so focus, grabs and counts all concern the same window.
    if (m_window != XCB_NONE)
        return m_window;
    m_window = xcb_generate_id(m_connection);
    // The presses selected here are what takeKeyPresses() and takeClicks() report. The values must
    // stand in the order of their mask bits, background before event mask.
    const uint32_t values[] = {Background, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, m_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(m_connection, m_window);
    // Under a window manager the window is mapped once it has framed it.
    syncWithWindowManager();
    return m_window;
}

// Waits until the window manager has dealt with what happened before the call. sync() makes the
// server handle our requests, which queues their events for the window manager; the request about
// m_probe queues behind them, so its answer shows that they have been worked through. Without an
// answer it goes on after five seconds.
void XDriver::syncWithWindowManager()
{
    sync();
    if (!m_windowManager)
        return;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = m_probe;
    request.type = m_requestFrameExtents;
    // Reset for each request, or the answer to the last one would end the wait at once.
    m_probeAnswered = false;
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(m_connection);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // readEvents() returns after events of any kind, so the loop goes on with the time that is
    // left. Key presses, clicks and mapped windows read meanwhile are kept for their own methods.
    while (!m_probeAnswered && Clock::now() < deadline && !xcb_connection_has_error(m_connection))
        readEvents(true,
                   std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

bool XDriver::goFullScreen()
{
    const xcb_window_t window = ownWindow();
    // The message that _NET_WM_STATE asks a window manager for: add the
    // state, from a normal application.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("_NET_WM_STATE");
    message.data.data32[0] = 1; // _NET_WM_STATE_ADD
    message.data.data32[1] = atom("_NET_WM_STATE_FULLSCREEN");
    // The sender, 1 for a normal application. data32[2], a second state to change, stays 0 from
    // the initialiser.
    message.data.data32[3] = 1;
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    syncWithWindowManager();

    const std::optional<Area> screen = area(m_root);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    for (;;) {
        // The window may be resized after the answer to the probe, so its place is asked for every
        // 25 ms. On a screen of 1920 by 1080 it must be at 0, 0 with just that size.
        const std::optional<Area> place = placeOf(window);
        if (screen && place && place->x == 0 && place->y == 0 && place->width == screen->width &&
            place->height == screen->height)
            return true;
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

int XDriver::takeKeyPresses()
{
    // Events the server sent before its reply arrive before it, so after the round trip the
    // presses handled so far are here and can be read without waiting. The count goes back to 0,
    // so each press is reported once.
    sync();
    readEvents(false);
    return std::exchange(m_keyPresses, 0);
}

int XDriver::takeClicks()
{
    sync();
    readEvents(false);
    return std::exchange(m_clicks, 0);
}

void XDriver::sync() const
{
    // The server handles a client's requests in order, so when this reply is here, the earlier
    // ones have been carried out. The reply's content is not used.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

xcb_keycode_t XDriver::keycode(xcb_keysym_t keysym) const
{
    // Fetched at first use and kept. setKeysyms() and setLayout() drop it, so that the next lookup
    // sees the new keys.
    if (!m_symbols)
        m_symbols = xcb_key_symbols_alloc(m_connection);
    const XcbPointer<xcb_keycode_t> keycodes{xcb_key_symbols_get_keycode(m_symbols, keysym)};
    // When several keys give the keysym, the first one is taken; 0 means none does.
    return keycodes ? keycodes.get()[0] : 0;
}

QList<xcb_keysym_t> XDriver::keysyms(xcb_keycode_t keycode) const
{
    const XcbPointer<xcb_get_keyboard_mapping_reply_t> reply{xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, keycode, 1), nullptr)};
    if (!reply)
        return {};
    const xcb_keysym_t *row = xcb_get_keyboard_mapping_keysyms(reply.get());
    // Copied, as the row lies inside the reply, which is freed on return.
    return QList<xcb_keysym_t>(row, row + reply->keysyms_per_keycode);
}

void XDriver::setKeysyms(xcb_keycode_t keycode, const QList<xcb_keysym_t> &keysyms)
{
    // Changes the key for every client of the server, not just for this one. The length of the
    // list becomes the number of keysyms for the key.
    xcb_change_keyboard_mapping(m_connection, 1, keycode, uint8_t(keysyms.size()),
                                keysyms.constData());
    sync();
    if (m_symbols) {
        xcb_key_symbols_free(m_symbols);
        m_symbols = nullptr;
    }
}

QString XDriver::layout() const
{
    QProcess query;
    query.start(QStringLiteral("setxkbmap"), {QStringLiteral("-query")});
    if (!query.waitForFinished())
        return {};
    // "layout:     us"
    for (const QByteArray &line : query.readAllStandardOutput().split('\n')) {
        // The 7 characters of "layout:" are cut and the spaces trimmed, which leaves "us". Several
        // layouts, as in "us,de", stay one string that setLayout() can take back.
        if (line.startsWith("layout:"))
            return QString::fromLatin1(line.mid(7).trimmed());
    }
    return {};
}

bool XDriver::setLayout(const QString &layout)
{
    // Only the first call saves, so after several changes the destructor still returns to the
    // layout from before them all. If layout() could not find one, the next call tries again.
    if (m_savedLayout.isEmpty())
        m_savedLayout = this->layout();
    // setxkbmap talks to the server of $DISPLAY, as this client does.
    const bool set =
        QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layout}) == 0;
    sync();
    if (m_symbols) {
        xcb_key_symbols_free(m_symbols);
        m_symbols = nullptr;
    }
    return set;
}

xcb_keycode_t XDriver::unusedKeycode() const
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    for (int keycode = setup->max_keycode; keycode >= setup->min_keycode; --keycode) {
        const QList<xcb_keysym_t> row = keysyms(xcb_keycode_t(keycode));
        // A free key has a row of nothing but XCB_NO_SYMBOL. An empty row, as after a failed
        // query, says nothing about the key and does not count.
        if (!row.isEmpty() && row.count(XCB_NO_SYMBOL) == row.size())
            return xcb_keycode_t(keycode);
    }
    return 0;
}

uint16_t XDriver::keyboardState() const
{
    const XcbPointer<xcb_query_pointer_reply_t> reply{
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr)};
    // The mask has the modifiers in its low 8 bits and the pressed mouse buttons above them.
    return reply ? reply->mask : 0;
}

uint16_t XDriver::modifierMask(xcb_keysym_t keysym) const
{
    const xcb_keycode_t wanted = keycode(keysym);
    const XcbPointer<xcb_get_modifier_mapping_reply_t> reply{xcb_get_modifier_mapping_reply(
        m_connection, xcb_get_modifier_mapping(m_connection), nullptr)};
    // Unused places in the table hold 0, so a key that was not found would match one of them if it
    // were not ruled out here.
    if (!reply || wanted == 0)
        return 0;
    const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            // The table has 8 rows of perModifier keycodes, in the order of the mask bits. With 4
            // in a row, index 9 is in row 2, Control, and gives 1 << 2 = 4.
            if (keycodes[modifier * perModifier + i] == wanted)
                return uint16_t(1u << modifier);
        }
    }
    return 0;
}

QList<xcb_window_t> XDriver::windows(const QRegularExpression &title, qint64 pid) const
{
    // Under a window manager the program's windows are children of its
    // frames, so the whole tree is searched.
    QList<xcb_window_t> found;
    QList<xcb_window_t> pending{m_root};
    while (!pending.isEmpty()) {
        const xcb_window_t parent = pending.takeFirst();
        const XcbPointer<xcb_query_tree_reply_t> tree{
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr)};
        // A window can vanish during the search; it then gives no reply and is passed over.
        if (!tree)
            continue;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const xcb_window_t window = children[i];
            // Queued before the checks, so that the children of windows that do not match are
            // searched as well.
            pending.append(window);
            const XcbPointer<xcb_get_window_attributes_reply_t> attributes{
                xcb_get_window_attributes_reply(
                    m_connection, xcb_get_window_attributes(m_connection, window), nullptr)};
            // Viewable means that the window and all its ancestors are mapped.
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
                !title.match(titleOf(window)).hasMatch())
                continue;
            if (pid != 0) {
                const XcbPointer<xcb_get_property_reply_t> owner{xcb_get_property_reply(
                    m_connection,
                    xcb_get_property(m_connection, 0, window, m_netWmPid, XCB_ATOM_CARDINAL, 0, 1),
                    nullptr)};
                // The pid is a single 32-bit number, hence 4 bytes. When a pid is asked for, a
                // window that does not state one is left out.
                if (!owner || xcb_get_property_value_length(owner.get()) != 4 ||
                    *static_cast<const uint32_t *>(xcb_get_property_value(owner.get())) != pid)
                    continue;
            }
            found.append(window);
        }
    }
    return found;
}

QString XDriver::titleOf(xcb_window_t window) const
{
    // The UTF-8 title comes first, and the older WM_NAME serves for programs that set only that
    // one. The length of 256 counts units of 4 bytes, so at most 1024 bytes are read.
    for (const xcb_atom_t property : {m_netWmName, xcb_atom_t(XCB_ATOM_WM_NAME)}) {
        const XcbPointer<xcb_get_property_reply_t> reply{xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr)};
        if (reply && xcb_get_property_value_length(reply.get()) > 0) {
            return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                     xcb_get_property_value_length(reply.get()));
        }
    }
    return {};
}

void XDriver::watchMappedWindows()
{
    // Reports windows mapped as direct children of the root from now on, so this has to come
    // before the program shows its window. It replaces the event mask that this client had on the
    // root.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    sync();
}

std::optional<XDriver::Mapped> XDriver::waitForMap(const QString &title,
                                                   std::chrono::milliseconds patience)
{
    const Clock::time_point deadline = Clock::now() + patience;
    for (;;) {
        // The window may have been noted before this call, so the list is searched before any
        // waiting. A match is taken out, and the next call with the same title waits for another
        // window.
        for (auto noted = m_mapped.begin(); noted != m_mapped.end(); ++noted) {
            if (noted->title == title) {
                const Mapped found = *noted;
                m_mapped.erase(noted);
                return found;
            }
        }
        // Rounded up, so that the last 0.4 ms are waited for as 1 ms; cut to 0 they would end the
        // wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(m_connection))
            return std::nullopt;
        readEvents(true, left);
    }
}

void XDriver::forgetMapped()
{
    // Brings in the windows that the server has already reported, so that they are dropped too and
    // cannot satisfy a later waitForMap().
    sync();
    readEvents(false);
    m_mapped.clear();
}

void XDriver::readEvents(bool wait, std::chrono::milliseconds patience)
{
    // Events that xcb has already read, then the socket (for at most
    // `patience` when waiting, until the first event comes).
    xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
    // Only when xcb's own queue is empty, as events waiting there no longer show on the socket and
    // poll would sleep in spite of them.
    if (!event && wait) {
        pollfd socket{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        poll(&socket, 1, int(patience.count()));
        event = xcb_poll_for_event(m_connection);
    }
    for (; event; event = xcb_poll_for_event(m_connection)) {
        // The time of reading, which is close to the event only while a caller waits in here;
        // events collected later get a later time.
        const Clock::time_point at = Clock::now();
        // The top bit marks events that a client sent with SendEvent. Without it they count like
        // the server's own.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
            // Leaves out windows that bypass the window manager, as menus and tooltips do, and our
            // own. The title is the one the window has now; a later change is not noted.
            if (!map->override_redirect && map->window != m_window)
                m_mapped.push_back({map->window, at, titleOf(map->window)});
        } else if (type == XCB_KEY_PRESS) {
            ++m_keyPresses;
        } else if (type == XCB_BUTTON_PRESS) {
            ++m_clicks;
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto *change = reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (change->window == m_probe && change->atom == m_frameExtents)
                m_probeAnswered = true;
        }
        std::free(event);
    }
}

uint32_t XDriver::Image::rgb(int x, int y) const
{
    // 4 bytes for each pixel in the order blue, green, red, unused, with no gap between rows. In
    // an image 100 wide, pixel (3, 2) starts at (2 * 100 + 3) * 4 = 812. x and y must lie inside
    // the image.
    const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    return uint32_t(pixels[at + 2]) << 16 | uint32_t(pixels[at + 1]) << 8 | pixels[at];
}

XDriver::Image XDriver::image(xcb_window_t window, const Area &area) const
{
    const XcbPointer<xcb_get_image_reply_t> reply{xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(area.x),
                      int16_t(area.y), uint16_t(area.width), uint16_t(area.height), ~0u),
        nullptr)};
    Image image;
    if (!reply)
        return image;
    const uint8_t *data = xcb_get_image_data(reply.get());
    const auto length = std::size_t(xcb_get_image_data_length(reply.get()));
    // rgb() needs 4 bytes for each pixel, so 10 by 5 pixels must come as 200 bytes. Any other
    // format gives an empty image, as does a request that the server refuses.
    if (length == std::size_t(area.width) * std::size_t(area.height) * 4) {
        image.width = area.width;
        image.height = area.height;
        image.pixels.assign(data, data + length);
    }
    return image;
}

std::optional<XDriver::Area> XDriver::area(xcb_window_t window) const
{
    const XcbPointer<xcb_get_geometry_reply_t> reply{
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr)};
    if (!reply)
        return std::nullopt;
    // The origin is 0, 0 in the window's own coordinates, so the result can go to image() as it
    // is; placeOf() gives the place on the screen.
    return Area{0, 0, reply->width, reply->height};
}

std::optional<XDriver::Area> XDriver::placeOf(xcb_window_t window) const
{
    const std::optional<Area> size = area(window);
    // The geometry's own position is relative to the parent, which may be a window manager's
    // frame, so the corner is translated to the root instead.
    const XcbPointer<xcb_translate_coordinates_reply_t> place{xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr)};
    if (!size || !place)
        return std::nullopt;
    return Area{place->dst_x, place->dst_y, size->width, size->height};
}

xcb_atom_t XDriver::atom(const char *name) const
{
    // The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE comes back only
    // when the request itself fails.
    const XcbPointer<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
        nullptr)};
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}
