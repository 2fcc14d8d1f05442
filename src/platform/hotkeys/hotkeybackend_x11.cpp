// System-wide hotkeys on X11.
//
// The back end has its own connection to the X server (not Qt's) and reads it
// when its socket has data, so it never wakes up on its own. It listens to the
// XInput 2 raw key events of all master keyboards on the root windows: unlike
// passive key grabs, these still arrive while another client holds an active
// grab of the whole keyboard, as full-screen games do, and they leave the key
// to the focused application as well. Raw events carry no modifier state, so
// the back end keeps track of which modifier keys are down itself. A chord is
// typed on a key and a level of the layout in use (xkbkeyboard.h): a press acts
// when its key and the modifiers held are exactly those of a bound chord; of
// all other keys it keeps nothing.

#include "hotkeysource.h"
#include "xkbkeyboard.h"

#include <QGuiApplication>
#include <QHash>
#include <QSocketNotifier>
#include <bitset>
#include <cstdlib>
#include <xcb/xcb.h>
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

using ModifierMask = XkbKeyboard::ModifierMask;

constexpr int keycodeCount = 256;
using KeySet = std::bitset<keycodeCount>;

class X11HotkeyBackend final : public KeyboardHotkeySource
{
public:
    X11HotkeyBackend(Connection connection, std::unique_ptr<XkbKeyboard> keyboard,
                     uint8_t xinputOpcode, const HotkeyBindings &bindings);
    ~X11HotkeyBackend() override;

    void setBindings(const HotkeyBindings &bindings) override
    {
        m_bindings = bindings;
        mapKeys();
    }
    void sync() override;
    QString whyNotWatchable(const KeyChord &chord) const override;
    bool isSameKey(const KeyChord &first, const KeyChord &second) const override
    {
        return m_keyboard->isSameKey(first, second);
    }
    std::optional<HotkeyAction> actionOfKey(quint32 nativeKeycode,
                                            Qt::KeyboardModifiers modifiers) const override;

private:
    void readEvents();
    void handlePendingEvents();
    void handleRawKey(uint32_t keycode, bool down);
    void mapKeys();
    void loadHeldKeys();
    bool isTracked(int keycode) const
    {
        return m_boundKeys[keycode] || m_keyboard->modifiersOf(xcb_keycode_t(keycode)) != 0;
    }
    ModifierMask heldModifiers() const;
    // The one place where a key and the modifiers held with it become an
    // action: the action whose chord is exactly that key with those modifiers.
    std::optional<HotkeyAction> actionAt(int keycode, ModifierMask held) const
    {
        return m_actionAt.contains({keycode, held})
                   ? std::optional(m_actionAt.value({keycode, held}))
                   : std::nullopt;
    }

    Connection m_connection;
    const uint8_t m_xinputOpcode;
    std::unique_ptr<XkbKeyboard> m_keyboard;
    HotkeyBindings m_bindings;
    QSocketNotifier *m_notifier;

    // From the current key map and bindings: the action of each key and
    // modifiers, and the keys of some binding.
    QHash<std::pair<int, ModifierMask>, HotkeyAction> m_actionAt;
    KeySet m_boundKeys;
    // Which of those keys are down now.
    KeySet m_down;
};

X11HotkeyBackend::X11HotkeyBackend(Connection connection, std::unique_ptr<XkbKeyboard> keyboard,
                                   uint8_t xinputOpcode, const HotkeyBindings &bindings)
    : m_connection(std::move(connection)), m_xinputOpcode(xinputOpcode),
      m_keyboard(std::move(keyboard)), m_bindings(bindings),
      m_notifier(
          new QSocketNotifier(xcb_get_file_descriptor(m_connection.get()), QSocketNotifier::Read))
{
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { readEvents(); });
    mapKeys();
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
}

void X11HotkeyBackend::sync()
{
    // Every event the server sent before its reply comes before the reply.
    std::free(xcb_get_input_focus_reply(m_connection.get(), xcb_get_input_focus(m_connection.get()),
                                        nullptr));
    readEvents();
}

std::optional<HotkeyAction> X11HotkeyBackend::actionOfKey(quint32 nativeKeycode,
                                                        Qt::KeyboardModifiers modifiers) const
{
    if (nativeKeycode >= keycodeCount)
        return std::nullopt;
    // AltGr counts as the level's modifier, as it does for handleRawKey.
    // Keypad keys carry a flag of their own, which does not count.
    return actionAt(int(nativeKeycode), m_keyboard->modifiersOf(modifiers));
}

void X11HotkeyBackend::readEvents()
{
    // A handler may remove the last control; the dispatcher then lets this
    // source go only once it has returned.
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
        } else if (m_keyboard->follow(*event)) {
            mapKeys();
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

    if (const std::optional<HotkeyAction> action = actionAt(int(keycode), heldModifiers()))
        report(*action);
}

ModifierMask X11HotkeyBackend::heldModifiers() const
{
    ModifierMask held = 0;
    for (int keycode = 0; keycode < keycodeCount; ++keycode) {
        if (m_down.test(keycode))
            held |= m_keyboard->modifiersOf(xcb_keycode_t(keycode));
    }
    return held;
}

QString X11HotkeyBackend::whyNotWatchable(const KeyChord &chord) const
{
    return m_keyboard->whyNotWatchable(chord);
}

void X11HotkeyBackend::mapKeys()
{
    // Where two chords come to the same key and modifiers (Num+8 and Num+Up
    // are one key), the action listed first has it.
    m_actionAt.clear();
    m_boundKeys.reset();
    for (const HotkeyActionInfo &info : hotkeyActions()) {
        const KeyChord chord = m_bindings.chord(info.action);
        if (chord.isEmpty())
            continue;
        for (const XkbKeyboard::KeyPress &press : m_keyboard->pressesOf(chord)) {
            if (m_actionAt.contains({press.keycode, press.modifiers}))
                continue;
            m_actionAt.insert({press.keycode, press.modifiers}, info.action);
            m_boundKeys.set(press.keycode);
        }
    }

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
std::unique_ptr<KeyboardHotkeySource> openX11Backend(const HotkeyBindings &bindings,
                                                     QString &reason)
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
    std::unique_ptr<XkbKeyboard> keyboard = XkbKeyboard::open(c, reason);
    if (!keyboard)
        return nullptr;
    return std::make_unique<X11HotkeyBackend>(std::move(connection), std::move(keyboard),
                                              xinput->major_opcode, bindings);
}

} // namespace

std::unique_ptr<KeyboardHotkeySource> createKeyboardHotkeySource(const HotkeyBindings &bindings,
                                                                 QString &reason)
{
    return openX11Backend(bindings, reason);
}
