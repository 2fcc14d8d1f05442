// System-wide hotkeys on X11.
//
// The back end has its own connection to the X server (not Qt's) and reads it
// when its socket has data, so it never wakes up on its own. It listens to the
// XInput 2 raw key events of all master keyboards on the root windows: unlike
// passive key grabs, these still arrive while another client holds an active
// grab of the whole keyboard, as full-screen games do, and they leave the key
// to the focused application as well. Raw events carry no modifier state, so
// the back end keeps track of which modifier keys are down itself. A press
// acts when its key and the modifiers held are exactly those of a bound
// chord; of all other keys it keeps nothing.

#include "hotkeysource.h"

#include <QGuiApplication>
#include <QHash>
#include <QSocketNotifier>
#include <X11/keysym.h>
#include <algorithm>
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

// The modifiers whose keys the back end tracks. A chord wants exactly its
// modifiers held; one of the others (AltGr and the like) held makes a press
// match no chord. The lock keys are not tracked: they never matter.
enum Modifier : uint8_t
{
    Shift = 1,
    Control = 2,
    Alt = 4,
    Logo = 8,
    OtherModifier = 16,
};
using ModifierMask = uint8_t;

// The modifiers of a chord (or of a Qt key event), as the back end tracks them.
ModifierMask modifierMaskOf(Qt::KeyboardModifiers modifiers)
{
    ModifierMask mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= Shift;
    if (modifiers & Qt::ControlModifier)
        mask |= Control;
    if (modifiers & Qt::AltModifier)
        mask |= Alt;
    if (modifiers & Qt::MetaModifier)
        mask |= Logo;
    return mask;
}

struct ModifierKey
{
    xcb_keysym_t keysym;
    Modifier modifier;
};
// Later rows win where keysyms share a key: Alt_L and Meta_L often do, and the
// key counts as Alt.
constexpr std::array modifierKeys{
    ModifierKey{XK_Super_L, Logo},
    ModifierKey{XK_Super_R, Logo},
    ModifierKey{XK_Hyper_L, Logo},
    ModifierKey{XK_Hyper_R, Logo},
    ModifierKey{XK_Meta_L, Logo},
    ModifierKey{XK_Meta_R, Logo},
    ModifierKey{XK_ISO_Level3_Shift, OtherModifier},
    ModifierKey{XK_ISO_Level5_Shift, OtherModifier},
    ModifierKey{XK_Mode_switch, OtherModifier},
    ModifierKey{XK_Shift_L, Shift},
    ModifierKey{XK_Shift_R, Shift},
    ModifierKey{XK_Control_L, Control},
    ModifierKey{XK_Control_R, Control},
    ModifierKey{XK_Alt_L, Alt},
    ModifierKey{XK_Alt_R, Alt},
};

struct KeyKeysym
{
    Qt::Key key;
    xcb_keysym_t keysym;
};
constexpr std::array namedKeysyms{
    KeyKeysym{Qt::Key_Space, XK_space},   KeyKeysym{Qt::Key_Escape, XK_Escape},
    KeyKeysym{Qt::Key_Tab, XK_Tab},       KeyKeysym{Qt::Key_Backspace, XK_BackSpace},
    KeyKeysym{Qt::Key_Return, XK_Return}, KeyKeysym{Qt::Key_Insert, XK_Insert},
    KeyKeysym{Qt::Key_Delete, XK_Delete}, KeyKeysym{Qt::Key_Pause, XK_Pause},
    KeyKeysym{Qt::Key_Print, XK_Print},   KeyKeysym{Qt::Key_SysReq, XK_Sys_Req},
    KeyKeysym{Qt::Key_Clear, XK_Clear},   KeyKeysym{Qt::Key_Home, XK_Home},
    KeyKeysym{Qt::Key_End, XK_End},       KeyKeysym{Qt::Key_Left, XK_Left},
    KeyKeysym{Qt::Key_Up, XK_Up},         KeyKeysym{Qt::Key_Right, XK_Right},
    KeyKeysym{Qt::Key_Down, XK_Down},     KeyKeysym{Qt::Key_PageUp, XK_Prior},
    KeyKeysym{Qt::Key_PageDown, XK_Next}, KeyKeysym{Qt::Key_Menu, XK_Menu},
};
constexpr std::array keypadKeysyms{
    KeyKeysym{Qt::Key_Space, XK_KP_Space},    KeyKeysym{Qt::Key_Tab, XK_KP_Tab},
    KeyKeysym{Qt::Key_Enter, XK_KP_Enter},    KeyKeysym{Qt::Key_F1, XK_KP_F1},
    KeyKeysym{Qt::Key_F2, XK_KP_F2},          KeyKeysym{Qt::Key_F3, XK_KP_F3},
    KeyKeysym{Qt::Key_F4, XK_KP_F4},          KeyKeysym{Qt::Key_Home, XK_KP_Home},
    KeyKeysym{Qt::Key_Left, XK_KP_Left},      KeyKeysym{Qt::Key_Up, XK_KP_Up},
    KeyKeysym{Qt::Key_Right, XK_KP_Right},    KeyKeysym{Qt::Key_Down, XK_KP_Down},
    KeyKeysym{Qt::Key_PageUp, XK_KP_Prior},   KeyKeysym{Qt::Key_PageDown, XK_KP_Next},
    KeyKeysym{Qt::Key_End, XK_KP_End},        KeyKeysym{Qt::Key_Clear, XK_KP_Begin},
    KeyKeysym{Qt::Key_Insert, XK_KP_Insert},  KeyKeysym{Qt::Key_Delete, XK_KP_Delete},
    KeyKeysym{Qt::Key_Equal, XK_KP_Equal},    KeyKeysym{Qt::Key_Asterisk, XK_KP_Multiply},
    KeyKeysym{Qt::Key_Plus, XK_KP_Add},       KeyKeysym{Qt::Key_Comma, XK_KP_Separator},
    KeyKeysym{Qt::Key_Minus, XK_KP_Subtract}, KeyKeysym{Qt::Key_Period, XK_KP_Decimal},
    KeyKeysym{Qt::Key_Slash, XK_KP_Divide},
};

// The X keysym of the chord's key, 0 when X has none. Qt names a keypad key
// by its twin on the main keyboard, with the keypad flag.
xcb_keysym_t keysymOf(const KeyChord &chord)
{
    const auto find = [key = chord.key](const auto &table) -> xcb_keysym_t {
        const auto it = std::find_if(table.begin(), table.end(),
                                     [key](const KeyKeysym &entry) { return entry.key == key; });
        return it == table.end() ? 0 : it->keysym;
    };
    if (chord.modifiers & Qt::KeypadModifier) {
        if (chord.key >= Qt::Key_0 && chord.key <= Qt::Key_9)
            return XK_KP_0 + (chord.key - Qt::Key_0);
        return find(keypadKeysyms);
    }
    if (chord.key >= Qt::Key_F1 && chord.key <= Qt::Key_F35)
        return XK_F1 + (chord.key - Qt::Key_F1);
    if (const xcb_keysym_t named = find(namedKeysyms))
        return named;
    // The Latin-1 keysyms are the characters' codes; Qt names a letter by its
    // upper case, the key's first keysym is the lower case.
    if (hasKeyName(chord.key) && chord.key <= 0xff)
        return QChar(chord.key).toLower().unicode();
    return 0;
}

constexpr int keycodeCount = 256;
using KeySet = std::bitset<keycodeCount>;

class X11HotkeyBackend final : public KeyboardHotkeySource
{
public:
    X11HotkeyBackend(Connection connection, uint8_t xinputOpcode, const HotkeyBindings &bindings);
    ~X11HotkeyBackend() override;

    void setBindings(const HotkeyBindings &bindings) override
    {
        m_bindings = bindings;
        mapKeys();
    }
    void sync() override;
    QString whyNotWatchable(const KeyChord &chord) const override;
    std::optional<HotkeyAction> actionOfKey(quint32 nativeKeycode,
                                            Qt::KeyboardModifiers modifiers) const override;

private:
    void readEvents();
    void handlePendingEvents();
    void handleRawKey(uint32_t keycode, bool down);
    void mapKeys();
    void loadHeldKeys();
    bool isTracked(int keycode) const { return m_boundKeys[keycode] || m_modifierOf[keycode] != 0; }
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
    HotkeyBindings m_bindings;
    xcb_key_symbols_t *m_symbols;
    QSocketNotifier *m_notifier;

    // From the current keyboard mapping and bindings: the action of each key
    // and modifiers, the keys of some binding, and the modifier of each
    // modifier key (0 for other keys).
    QHash<std::pair<int, ModifierMask>, HotkeyAction> m_actionAt;
    KeySet m_boundKeys;
    std::array<ModifierMask, keycodeCount> m_modifierOf{};
    // Which of those keys are down now.
    KeySet m_down;
};

X11HotkeyBackend::X11HotkeyBackend(Connection connection, uint8_t xinputOpcode,
                                   const HotkeyBindings &bindings)
    : m_connection(std::move(connection)), m_xinputOpcode(xinputOpcode), m_bindings(bindings),
      m_symbols(xcb_key_symbols_alloc(m_connection.get())),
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
    xcb_key_symbols_free(m_symbols);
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
    // AltGr and the like make a press match no chord, as they do for
    // handleRawKey. Keypad keys carry a flag of their own, which does not count.
    ModifierMask held = modifierMaskOf(modifiers);
    if (modifiers & Qt::GroupSwitchModifier)
        held |= OtherModifier;
    return actionAt(int(nativeKeycode), held);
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
        } else if (type == XCB_MAPPING_NOTIFY) {
            auto *mapping = reinterpret_cast<xcb_mapping_notify_event_t *>(event.get());
            if (xcb_refresh_keyboard_mapping(m_symbols, mapping))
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
            held |= m_modifierOf[keycode];
    }
    return held;
}

QString X11HotkeyBackend::whyNotWatchable(const KeyChord &chord) const
{
    const xcb_keysym_t keysym = keysymOf(chord);
    if (keysym == 0)
        return QStringLiteral("X11 has no such key");
    const XcbPointer<xcb_keycode_t> keycodes{xcb_key_symbols_get_keycode(m_symbols, keysym)};
    if (!keycodes || *keycodes == XCB_NO_SYMBOL)
        return QStringLiteral("the keyboard has no such key");
    return {};
}

void X11HotkeyBackend::mapKeys()
{
    const auto forEachKeycode = [this](xcb_keysym_t keysym, auto use) {
        const XcbPointer<xcb_keycode_t> keycodes{xcb_key_symbols_get_keycode(m_symbols, keysym)};
        for (const xcb_keycode_t *keycode = keycodes.get(); keycode && *keycode != XCB_NO_SYMBOL;
             ++keycode)
            use(*keycode);
    };

    m_modifierOf.fill(0);
    for (const ModifierKey &key : modifierKeys)
        forEachKeycode(key.keysym,
                       [&](xcb_keycode_t keycode) { m_modifierOf[keycode] = key.modifier; });

    // Where two chords come to the same key (Num+8 and Num+Up are one key),
    // the action listed first has it.
    m_actionAt.clear();
    m_boundKeys.reset();
    for (const HotkeyActionInfo &info : hotkeyActions()) {
        const KeyChord chord = m_bindings.chord(info.action);
        if (chord.isEmpty())
            continue;
        const ModifierMask modifiers = modifierMaskOf(chord.modifiers);
        forEachKeycode(keysymOf(chord), [&](xcb_keycode_t keycode) {
            if (m_modifierOf[keycode] != 0 || m_actionAt.contains({keycode, modifiers}))
                return;
            m_actionAt.insert({keycode, modifiers}, info.action);
            m_boundKeys.set(keycode);
        });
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
    return std::make_unique<X11HotkeyBackend>(std::move(connection), xinput->major_opcode,
                                              bindings);
}

} // namespace

std::unique_ptr<KeyboardHotkeySource> createKeyboardHotkeySource(const HotkeyBindings &bindings,
                                                                 QString &reason)
{
    return openX11Backend(bindings, reason);
}
