// System-wide hotkeys on X11.
//
// The back end has its own connection to the X server (not Qt's) and reads it
// when its socket has data, so it never wakes up on its own. It listens to the
// XInput 2 raw key events of all master keyboards on the root windows: unlike
// passive key grabs, these still arrive while another client holds an active
// grab of the whole keyboard, as full-screen games do, and they leave the key
// to the focused application as well. Raw events carry no modifier state, so
// the back end keeps track of which modifier keys are down itself. Of all
// other keys it keeps nothing.

#include "hotkeybackend.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <X11/keysym.h>
#include <array>
#include <bitset>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

namespace {

struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};
// Replies, events and errors of xcb are malloc'ed.
template <class T> using XcbPointer = std::unique_ptr<T, FreeDeleter>;

struct ConnectionDeleter
{
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

// The Windows virtual-key codes that the windows give their controls, and the
// X keysyms of the same keys.
struct KeyBinding
{
    int vkey;
    xcb_keysym_t keysym;
};
constexpr std::array keyBindings{
    KeyBinding{45, XK_Insert}, KeyBinding{33, XK_Prior}, // Page Up
    KeyBinding{36, XK_Home},   KeyBinding{111, XK_KP_Divide}, KeyBinding{106, XK_KP_Multiply},
};

// A key pressed while one of these is held is not the bare key (Shift+Insert
// pastes in other programs). The lock keys do not count.
constexpr std::array modifierKeysyms{
    XK_Shift_L, XK_Shift_R,          XK_Control_L,        XK_Control_R,   XK_Alt_L,
    XK_Alt_R,   XK_ISO_Level3_Shift, XK_ISO_Level5_Shift, XK_Mode_switch,
};
// The logo keys: they too make a press not bare, but a control with winkey
// wants exactly them.
constexpr std::array logoKeysyms{
    XK_Super_L, XK_Super_R, XK_Hyper_L, XK_Hyper_R, XK_Meta_L, XK_Meta_R,
};

constexpr int keycodeCount = 256;
using KeySet = std::bitset<keycodeCount>;

class X11HotkeyBackend final : public HotkeyBackend
{
public:
    X11HotkeyBackend(Connection connection, uint8_t xinputOpcode);
    ~X11HotkeyBackend() override;

    void sync() override;

private:
    void readEvents();
    void handlePendingEvents();
    void handleRawKey(uint32_t keycode, bool down);
    void loadKeyboardMapping();
    void loadHeldKeys();
    bool isTracked(int keycode) const
    {
        return m_vkeyOf[keycode] != 0 || m_modifierKeys[keycode] || m_logoKeys[keycode];
    }

    Connection m_connection;
    const uint8_t m_xinputOpcode;
    xcb_key_symbols_t *m_symbols;
    QSocketNotifier *m_notifier;

    // From the current keyboard mapping: the control key of each keycode (0
    // for none), and which keycodes are modifiers and logo keys.
    std::array<int, keycodeCount> m_vkeyOf{};
    KeySet m_modifierKeys;
    KeySet m_logoKeys;
    // Which of those keys are down now.
    KeySet m_down;
};

X11HotkeyBackend::X11HotkeyBackend(Connection connection, uint8_t xinputOpcode)
    : m_connection(std::move(connection)), m_xinputOpcode(xinputOpcode),
      m_symbols(xcb_key_symbols_alloc(m_connection.get())),
      m_notifier(
          new QSocketNotifier(xcb_get_file_descriptor(m_connection.get()), QSocketNotifier::Read))
{
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { readEvents(); });
    loadKeyboardMapping();
    // Start from the keys held right now, so that a Shift held before counts.
    // Not on mapping changes: the first press on another keyboard changes the
    // mapping, and a fresh look then would take that press for a held key.
    loadHeldKeys();
    // The round trips above may have queued key events that the socket no
    // longer announces.
    handlePendingEvents();
}

X11HotkeyBackend::~X11HotkeyBackend()
{
    delete m_notifier;
    xcb_key_symbols_free(m_symbols);
}

void X11HotkeyBackend::sync()
{
    // Every event the server sent before its reply comes before the reply.
    std::free(xcb_get_input_focus_reply(m_connection.get(), xcb_get_input_focus(m_connection.get()),
                                        nullptr));
    readEvents();
}

void X11HotkeyBackend::readEvents()
{
    // A handler may destroy the last control and with it this back end.
    const std::shared_ptr<HotkeyBackend> keepAlive = shared_from_this();
    handlePendingEvents();
    // The server has gone or closed the connection: stop watching, quietly,
    // rather than waking up for a dead socket.
    if (xcb_connection_has_error(m_connection.get()))
        m_notifier->setEnabled(false);
}

void X11HotkeyBackend::handlePendingEvents()
{
    while (const XcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(m_connection.get())}) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_GE_GENERIC) {
            const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event.get());
            if (generic->extension != m_xinputOpcode)
                continue;
            const auto *raw =
                reinterpret_cast<const xcb_input_raw_key_press_event_t *>(event.get());
            if (generic->event_type == XCB_INPUT_RAW_KEY_PRESS)
                handleRawKey(raw->detail, true);
            else if (generic->event_type == XCB_INPUT_RAW_KEY_RELEASE)
                handleRawKey(raw->detail, false);
        } else if (type == XCB_MAPPING_NOTIFY) {
            auto *mapping = reinterpret_cast<xcb_mapping_notify_event_t *>(event.get());
            if (xcb_refresh_keyboard_mapping(m_symbols, mapping))
                loadKeyboardMapping();
        }
    }
}

void X11HotkeyBackend::handleRawKey(uint32_t keycode, bool down)
{
    if (keycode >= keycodeCount || !isTracked(int(keycode)))
        return;
    if (!down) {
        m_down.reset(keycode);
        return;
    }
    // A key that is already down repeats: one physical press, one event.
    if (m_down.test(keycode))
        return;
    m_down.set(keycode);

    const int vkey = m_vkeyOf[keycode];
    if (vkey != 0 && (m_down & m_modifierKeys).none())
        deliver(vkey, (m_down & m_logoKeys).any());
}

void X11HotkeyBackend::loadKeyboardMapping()
{
    const auto forEachKeycode = [this](xcb_keysym_t keysym, auto use) {
        const XcbPointer<xcb_keycode_t> keycodes{xcb_key_symbols_get_keycode(m_symbols, keysym)};
        for (const xcb_keycode_t *keycode = keycodes.get(); keycode && *keycode != XCB_NO_SYMBOL;
             ++keycode)
            use(*keycode);
    };

    m_vkeyOf.fill(0);
    for (const KeyBinding &binding : keyBindings) {
        forEachKeycode(binding.keysym, [&](xcb_keycode_t keycode) {
            if (m_vkeyOf[keycode] == 0)
                m_vkeyOf[keycode] = binding.vkey;
        });
    }
    m_modifierKeys.reset();
    for (xcb_keysym_t keysym : modifierKeysyms)
        forEachKeycode(keysym, [this](xcb_keycode_t keycode) { m_modifierKeys.set(keycode); });
    m_logoKeys.reset();
    for (xcb_keysym_t keysym : logoKeysyms)
        forEachKeycode(keysym, [this](xcb_keycode_t keycode) { m_logoKeys.set(keycode); });
    // Alt_L and Meta_L often share a key: it counts as Alt.
    m_logoKeys &= ~m_modifierKeys;

    // A held key stays down across a mapping change; forget the keys that
    // are no longer of interest.
    for (int keycode = 0; keycode < keycodeCount; ++keycode) {
        if (!isTracked(keycode))
            m_down.reset(keycode);
    }
}

void X11HotkeyBackend::loadHeldKeys()
{
    const XcbPointer<xcb_query_keymap_reply_t> keymap{
        xcb_query_keymap_reply(m_connection.get(), xcb_query_keymap(m_connection.get()), nullptr)};
    if (!keymap)
        return;
    for (int keycode = 0; keycode < keycodeCount; ++keycode) {
        if ((keymap->keys[keycode / 8] >> (keycode % 8) & 1) && isTracked(keycode))
            m_down.set(keycode);
    }
}

// Opens the connection and asks for raw key events; on failure says why.
std::shared_ptr<HotkeyBackend> openX11Backend(QString &reason)
{
    const QString platform = QGuiApplication::platformName();
    if (platform != u"xcb") {
        reason = QStringLiteral("the window system is \"%1\", not X11").arg(platform);
        return nullptr;
    }
    Connection connection{xcb_connect(nullptr, nullptr)};
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c)) {
        reason = QStringLiteral("cannot connect to the X server");
        return nullptr;
    }

    const xcb_query_extension_reply_t *xinput = xcb_get_extension_data(c, &xcb_input_id);
    if (!xinput || !xinput->present) {
        reason = QStringLiteral("the X server has no XInput extension");
        return nullptr;
    }
    // XInput 2 events travel as generic events; a server without that
    // extension still answers the version query but never sends them.
    static constexpr char genericEvents[] = "Generic Event Extension";
    const XcbPointer<xcb_query_extension_reply_t> generic{xcb_query_extension_reply(
        c, xcb_query_extension(c, sizeof genericEvents - 1, genericEvents), nullptr)};
    // Announcing 2.1 or later matters: from 2.1 on the server sends raw events
    // to the root window even while another client grabs the keyboard.
    const XcbPointer<xcb_input_xi_query_version_reply_t> version{
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr)};
    if (!generic || !generic->present || !version || version->major_version < 2) {
        reason = QStringLiteral("the X server does not offer XInput 2");
        return nullptr;
    }

    const struct
    {
        xcb_input_event_mask_t header;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    // Raw events go to the root window of the screen in use: select on all.
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem;
         xcb_screen_next(&screens)) {
        const XcbPointer<xcb_generic_error_t> error{xcb_request_check(
            c, xcb_input_xi_select_events_checked(c, screens.data->root, 1, &mask.header))};
        if (error) {
            reason = QStringLiteral("the X server refused raw key events (error %1)")
                         .arg(error->error_code);
            return nullptr;
        }
    }
    return std::make_shared<X11HotkeyBackend>(std::move(connection), xinput->major_opcode);
}

} // namespace

std::shared_ptr<HotkeyBackend> createKeyboardHotkeyBackend(QString &reason)
{
    return openX11Backend(reason);
}
