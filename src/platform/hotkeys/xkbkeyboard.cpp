#include "xkbkeyboard.h"

#include <X11/keysym.h>
#include <algorithm>
#include <bit>
#include <optional>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>
// The XKB header of xcb names a member "explicit", a keyword of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace {

struct KeyKeysym
{
    Qt::Key key;
    xkb_keysym_t keysym;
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
xkb_keysym_t keysymOf(const KeyChord &chord)
{
    const auto find = [key = chord.key](const auto &table) -> xkb_keysym_t {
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
    if (const xkb_keysym_t named = find(namedKeysyms))
        return named;
    // The Latin-1 keysyms are the characters' codes; Qt names a letter by its
    // upper case, the key's first level has the lower case.
    if (hasKeyName(chord.key) && chord.key <= 0xff)
        return QChar(chord.key).toLower().unicode();
    return 0;
}

// Only the eight real modifiers are compared: they are what the server's
// modifier map and the key types speak of.
constexpr XkbKeyboard::ModifierMask realModifiers = 0xff;

// The header that all XKB events share.
struct XkbEvent
{
    uint8_t responseType;
    uint8_t xkbType;
    uint16_t sequence;
    xcb_timestamp_t time;
    uint8_t deviceId;
};

} // namespace

void XkbKeyboard::Deleter::operator()(xkb_context *context) const
{
    xkb_context_unref(context);
}

void XkbKeyboard::Deleter::operator()(xkb_keymap *keymap) const
{
    xkb_keymap_unref(keymap);
}

void XkbKeyboard::Deleter::operator()(xkb_state *state) const
{
    xkb_state_unref(state);
}

std::unique_ptr<XkbKeyboard> XkbKeyboard::open(xcb_connection_t *connection, QString &reason)
{
    uint8_t firstEvent = 0;
    if (!xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent, nullptr)) {
        reason = QStringLiteral("the X server has no XKB extension");
        return nullptr;
    }
    const int32_t deviceId = xkb_x11_get_core_keyboard_device_id(connection);
    if (deviceId < 0) {
        reason = QStringLiteral("the X server has no core keyboard");
        return nullptr;
    }

    // A new keyboard (another layout set with setxkbmap, or presses from a
    // keyboard with another map), a changed map, or another layout locked in.
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = details.stateDetails = XCB_XKB_STATE_PART_GROUP_LOCK;
    const uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                              XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                              XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                              XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                            XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    std::free(xcb_request_check(
        connection, xcb_xkb_select_events_aux_checked(connection, xcb_xkb_device_spec_t(deviceId),
                                                      events, 0, 0, mapParts, mapParts, &details)));

    std::unique_ptr<XkbKeyboard> keyboard(new XkbKeyboard(connection, deviceId, firstEvent));
    if (!keyboard->m_context || !keyboard->readKeyMap()) {
        reason = QStringLiteral("cannot read the keyboard's key map");
        return nullptr;
    }
    return keyboard;
}

XkbKeyboard::XkbKeyboard(xcb_connection_t *connection, int32_t deviceId, uint8_t firstEvent)
    : m_connection(connection), m_deviceId(deviceId), m_firstEvent(firstEvent),
      // The key maps come from the server: no files, no environment.
      m_context(xkb_context_new(
          xkb_context_flags(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES)))
{}

XkbKeyboard::~XkbKeyboard() = default;

bool XkbKeyboard::follow(const xcb_generic_event_t &event)
{
    if ((event.response_type & 0x7f) != m_firstEvent)
        return false;
    const auto &xkbEvent = reinterpret_cast<const XkbEvent &>(event);
    if (xkbEvent.deviceId != m_deviceId)
        return false;
    switch (xkbEvent.xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
        return readKeyMap();
    case XCB_XKB_STATE_NOTIFY: {
        const auto &state = reinterpret_cast<const xcb_xkb_state_notify_event_t &>(event);
        if (state.lockedGroup ==
            xkb_state_serialize_layout(m_layout.get(), XKB_STATE_LAYOUT_LOCKED))
            return false;
        xkb_state_update_mask(m_layout.get(), 0, 0, 0, 0, 0, state.lockedGroup);
        return true;
    }
    default:
        return false;
    }
}

bool XkbKeyboard::readKeyMap()
{
    // On failure the old key map stays: it is the best there is.
    std::unique_ptr<xkb_keymap, Deleter> keymap(xkb_x11_keymap_new_from_device(
        m_context.get(), m_connection, m_deviceId, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return false;
    std::unique_ptr<xkb_state, Deleter> layout(
        xkb_x11_state_new_from_device(keymap.get(), m_connection, m_deviceId));
    if (!layout)
        return false;
    // Only the locked layout counts: the layout the keys are in while no
    // modifier is held.
    xkb_state_update_mask(layout.get(), 0, 0, 0, 0, 0,
                          xkb_state_serialize_layout(layout.get(), XKB_STATE_LAYOUT_LOCKED));
    m_keymap = std::move(keymap);
    m_layout = std::move(layout);
    readModifierKeys();
    return true;
}

void XkbKeyboard::readModifierKeys()
{
    xkb_keymap *keymap = m_keymap.get();
    const auto maskOf = [keymap](const char *name) -> ModifierMask {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
        return index == XKB_MOD_INVALID ? 0 : ModifierMask(1) << index;
    };
    m_shift = maskOf(XKB_MOD_NAME_SHIFT);
    m_control = maskOf(XKB_MOD_NAME_CTRL);
    m_alt = maskOf(XKB_MOD_NAME_ALT);
    m_logo = maskOf(XKB_MOD_NAME_LOGO);
    m_lockModifiers = maskOf(XKB_MOD_NAME_CAPS);
    m_levelThree = maskOf("Mod5");

    // What each key does when pressed alone, as the keyboard's own state
    // machine says: the modifiers it sets while down, those it locks, and
    // whether it shifts to another layout while down.
    m_modifiersOf.fill(0);
    ModifierMask heldByAnyKey = 0;
    const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap), 255);
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= last; ++key) {
        const std::unique_ptr<xkb_state, Deleter> state(xkb_state_new(keymap));
        if (!state)
            continue;
        xkb_state_update_key(state.get(), key, XKB_KEY_DOWN);
        const ModifierMask locked =
            xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_LOCKED) & realModifiers;
        ModifierMask held = xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_DEPRESSED) &
                            realModifiers & ~locked;
        if (xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_DEPRESSED) != 0)
            held |= GroupShift;
        m_lockModifiers |= locked;
        heldByAnyKey |= held;
        m_modifiersOf[key] = held;
        if (held != 0 && xkb_state_key_get_one_sym(m_layout.get(), key) == XK_ISO_Level3_Shift)
            m_levelThree = held;
    }
    // A modifier that a key also holds down (Shift beside a Shift_Lock key)
    // is a level's modifier, not a lock.
    m_lockModifiers &= ~heldByAnyKey;
}

QList<XkbKeyboard::KeyPress> XkbKeyboard::pressesOf(const KeyChord &chord) const
{
    QList<KeyPress> presses;
    const xkb_keysym_t keysym = keysymOf(chord);
    if (keysym == 0)
        return presses;
    xkb_keymap *keymap = m_keymap.get();
    // The modifiers to hold for a level: of the ways to reach it, the one
    // with the fewest held, leaving the locks out.
    const auto levelModifiers = [&](xkb_keycode_t key, xkb_layout_index_t layout,
                                    xkb_level_index_t level) -> std::optional<ModifierMask> {
        std::array<xkb_mod_mask_t, 16> masks{};
        const size_t count = xkb_keymap_key_get_mods_for_level(keymap, key, layout, level,
                                                               masks.data(), masks.size());
        std::optional<ModifierMask> fewest;
        for (size_t i = 0; i < count; ++i) {
            const ModifierMask mask = masks[i] & realModifiers & ~m_lockModifiers;
            if (!fewest || std::popcount(mask) < std::popcount(*fewest))
                fewest = mask;
        }
        return fewest;
    };

    const ModifierMask own = modifiersOf(chord.modifiers);
    const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap), 255);
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= last; ++key) {
        if (m_modifiersOf[key] != 0)
            continue;
        const xkb_layout_index_t layout = xkb_state_key_get_layout(m_layout.get(), key);
        if (layout == XKB_LAYOUT_INVALID)
            continue;
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, key, layout);
        // The first level that has the keysym and can be reached.
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t *syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(keymap, key, layout, level, &syms);
            if (std::find(syms, syms + count, keysym) == syms + count)
                continue;
            if (const std::optional<ModifierMask> held = levelModifiers(key, layout, level)) {
                presses.append({xcb_keycode_t(key), own | *held});
                break;
            }
        }
    }
    return presses;
}

bool XkbKeyboard::isSameKey(const KeyChord &first, const KeyChord &second) const
{
    if (first == second)
        return true;
    const QList<KeyPress> firstPresses = pressesOf(first);
    const QList<KeyPress> secondPresses = pressesOf(second);
    return std::any_of(firstPresses.cbegin(), firstPresses.cend(),
                       [&](const KeyPress &press) { return secondPresses.contains(press); });
}

QString XkbKeyboard::whyNotWatchable(const KeyChord &chord) const
{
    if (keysymOf(chord) == 0)
        return QStringLiteral("X11 has no such key");
    if (pressesOf(chord).isEmpty())
        return QStringLiteral("the keyboard has no such key");
    return {};
}

XkbKeyboard::ModifierMask XkbKeyboard::modifiersOf(Qt::KeyboardModifiers modifiers) const
{
    ModifierMask mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= m_shift;
    if (modifiers & Qt::ControlModifier)
        mask |= m_control;
    if (modifiers & Qt::AltModifier)
        mask |= m_alt;
    if (modifiers & Qt::MetaModifier)
        mask |= m_logo;
    if (modifiers & Qt::GroupSwitchModifier)
        mask |= m_levelThree;
    return mask;
}
