// System-wide hotkeys on Windows.
//
// The back end registers for the keyboard's Raw Input with RIDEV_INPUTSINK on
// a hidden window of its own, so WM_INPUT arrives for every key while any
// program has the focus, full-screen games included, and the key still goes
// to that program: nothing is taken, as with RegisterHotKey, and no hook sits
// in the path of every key, as with WH_KEYBOARD_LL, which the system removes
// silently when one of its calls is slow. The window is a top-level one that
// is never shown: Windows' documentation leaves open whether a message-only
// window may take RIDEV_INPUTSINK (Wine lets it), a top-level one may.
//
// Raw events carry no modifier state, so the back end keeps track of which
// modifier keys are down itself. Keys are told apart by their virtual-key
// code and the extended flag, so that a keypad key is the same key whether
// NumLock is on or off, and the Shift presses that Windows makes up around
// keypad keys with NumLock on are ignored: lock keys never matter. AltGr
// arrives as Left Ctrl with Right Alt, as every Windows program sees it, so
// it counts as Ctrl+Alt. A press acts when its key and the modifiers held are
// exactly those of a bound chord; of all other keys it keeps nothing.

#include "hotkeysource.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <bitset>
#include <windows.h>

namespace {

// The modifiers whose keys the back end tracks; a chord wants exactly its
// modifiers held.
enum Modifier : uint8_t
{
    Shift = 1,
    Control = 2,
    Alt = 4,
    Logo = 8,
};
using ModifierMask = uint8_t;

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

// A physical key: its virtual-key code as with NumLock on for keypad keys,
// the left or right one for modifier keys, and KeypadEnter for the keypad's
// Enter, which shares VK_RETURN with the main one.
using KeyId = int;
constexpr KeyId KeypadEnter = 0x100 | VK_RETURN;
constexpr int keyIdCount = 0x200;

struct KeypadTwin
{
    UINT navigation; // with NumLock off, without the extended flag
    UINT keypad;     // with NumLock on
};
constexpr std::array keypadTwins{
    KeypadTwin{VK_INSERT, VK_NUMPAD0}, KeypadTwin{VK_END, VK_NUMPAD1},
    KeypadTwin{VK_DOWN, VK_NUMPAD2},   KeypadTwin{VK_NEXT, VK_NUMPAD3},
    KeypadTwin{VK_LEFT, VK_NUMPAD4},   KeypadTwin{VK_CLEAR, VK_NUMPAD5},
    KeypadTwin{VK_RIGHT, VK_NUMPAD6},  KeypadTwin{VK_HOME, VK_NUMPAD7},
    KeypadTwin{VK_UP, VK_NUMPAD8},     KeypadTwin{VK_PRIOR, VK_NUMPAD9},
    KeypadTwin{VK_DELETE, VK_DECIMAL},
};

// The key of a raw keyboard event (or of a window's key message): its
// virtual-key code, whether the extended flag (E0) was set, and its scan code.
KeyId keyIdOf(UINT vkey, bool extended, UINT scanCode)
{
    switch (vkey) {
    case VK_SHIFT:
        return scanCode == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL:
        return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
        return extended ? VK_RMENU : VK_LMENU;
    case VK_RETURN:
        return extended ? KeypadEnter : VK_RETURN;
    default:
        break;
    }
    if (!extended) {
        for (const KeypadTwin &twin : keypadTwins) {
            if (twin.navigation == vkey)
                return KeyId(twin.keypad);
        }
    }
    return KeyId(vkey);
}

ModifierMask modifierOfKey(KeyId key)
{
    switch (key) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return Shift;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return Control;
    case VK_LMENU:
    case VK_RMENU:
        return Alt;
    case VK_LWIN:
    case VK_RWIN:
        return Logo;
    default:
        return 0;
    }
}

struct KeyCode
{
    Qt::Key key;
    KeyId id;
};
constexpr std::array namedKeys{
    KeyCode{Qt::Key_Space, VK_SPACE},      KeyCode{Qt::Key_Escape, VK_ESCAPE},
    KeyCode{Qt::Key_Tab, VK_TAB},          KeyCode{Qt::Key_Backspace, VK_BACK},
    KeyCode{Qt::Key_Return, VK_RETURN},    KeyCode{Qt::Key_Insert, VK_INSERT},
    KeyCode{Qt::Key_Delete, VK_DELETE},    KeyCode{Qt::Key_Pause, VK_PAUSE},
    KeyCode{Qt::Key_Print, VK_SNAPSHOT},   KeyCode{Qt::Key_Home, VK_HOME},
    KeyCode{Qt::Key_End, VK_END},          KeyCode{Qt::Key_Left, VK_LEFT},
    KeyCode{Qt::Key_Up, VK_UP},            KeyCode{Qt::Key_Right, VK_RIGHT},
    KeyCode{Qt::Key_Down, VK_DOWN},        KeyCode{Qt::Key_PageUp, VK_PRIOR},
    KeyCode{Qt::Key_PageDown, VK_NEXT},    KeyCode{Qt::Key_Menu, VK_APPS},
};
// Qt names a keypad key by its twin on the main keyboard, with the keypad
// flag; with NumLock off the navigation keys' names, with it on the digits'.
constexpr std::array keypadKeys{
    KeyCode{Qt::Key_Enter, KeypadEnter},      KeyCode{Qt::Key_Insert, VK_NUMPAD0},
    KeyCode{Qt::Key_End, VK_NUMPAD1},         KeyCode{Qt::Key_Down, VK_NUMPAD2},
    KeyCode{Qt::Key_PageDown, VK_NUMPAD3},    KeyCode{Qt::Key_Left, VK_NUMPAD4},
    KeyCode{Qt::Key_Clear, VK_NUMPAD5},       KeyCode{Qt::Key_Right, VK_NUMPAD6},
    KeyCode{Qt::Key_Home, VK_NUMPAD7},        KeyCode{Qt::Key_Up, VK_NUMPAD8},
    KeyCode{Qt::Key_PageUp, VK_NUMPAD9},      KeyCode{Qt::Key_Delete, VK_DECIMAL},
    KeyCode{Qt::Key_Period, VK_DECIMAL},      KeyCode{Qt::Key_Comma, VK_SEPARATOR},
    KeyCode{Qt::Key_Asterisk, VK_MULTIPLY},   KeyCode{Qt::Key_Plus, VK_ADD},
    KeyCode{Qt::Key_Minus, VK_SUBTRACT},      KeyCode{Qt::Key_Slash, VK_DIVIDE},
};

// The key of a chord on this keyboard, 0 when there is none. Letters and
// digits have fixed codes; other characters are looked up in the current
// keyboard layout.
KeyId keyIdOf(const KeyChord &chord)
{
    const auto find = [key = chord.key](const auto &table) -> KeyId {
        const auto it = std::find_if(table.begin(), table.end(),
                                     [key](const KeyCode &entry) { return entry.key == key; });
        return it == table.end() ? 0 : it->id;
    };
    if (chord.modifiers & Qt::KeypadModifier) {
        if (chord.key >= Qt::Key_0 && chord.key <= Qt::Key_9)
            return VK_NUMPAD0 + (chord.key - Qt::Key_0);
        return find(keypadKeys);
    }
    if (chord.key >= Qt::Key_F1 && chord.key <= Qt::Key_F24)
        return VK_F1 + (chord.key - Qt::Key_F1);
    if (const KeyId named = find(namedKeys))
        return named;
    if ((chord.key >= Qt::Key_A && chord.key <= Qt::Key_Z) ||
        (chord.key >= Qt::Key_0 && chord.key <= Qt::Key_9))
        return KeyId(chord.key); // the virtual-key codes are the characters
    if (hasKeyName(chord.key) && chord.key <= 0xff) {
        const SHORT scanned = VkKeyScanW(QChar(chord.key).toLower().unicode());
        if (scanned != -1)
            return KeyId(scanned & 0xff);
    }
    return 0;
}

using KeySet = std::bitset<keyIdCount>;

const wchar_t WindowClass[] = L"VorlentHotkeyWindow";

class RawInputHotkeyBackend final : public KeyboardHotkeySource
{
public:
    RawInputHotkeyBackend(HWND window, const HotkeyBindings &bindings);
    ~RawInputHotkeyBackend() override;

    void setBindings(const HotkeyBindings &bindings) override
    {
        m_bindings = bindings;
        mapKeys();
    }
    void sync() override;
    QString whyNotWatchable(const KeyChord &chord) const override;
    // Keys are told apart by code and extended flag: Num+8 and Num+Up are
    // one key.
    bool isSameKey(const KeyChord &first, const KeyChord &second) const override
    {
        return first == second ||
               (keyIdOf(first) != 0 && keyIdOf(first) == keyIdOf(second) &&
                modifierMaskOf(first.modifiers) == modifierMaskOf(second.modifiers));
    }
    std::optional<HotkeyAction> actionOfKey(quint32 nativeKeycode,
                                            Qt::KeyboardModifiers modifiers) const override;

    // The window's messages: raw input for this back end.
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);

private:
    void handleRawInput(HRAWINPUT input);
    void handleKey(KeyId key, bool down);
    void mapKeys();
    bool isTracked(KeyId key) const { return m_boundKeys[key] || modifierOfKey(key) != 0; }
    ModifierMask heldModifiers() const;
    // The one place where a key and the modifiers held with it become an
    // action: the action whose chord is exactly that key with those modifiers.
    std::optional<HotkeyAction> actionAt(KeyId key, ModifierMask held) const
    {
        const auto it = m_actionAt.constFind({key, held});
        return it == m_actionAt.cend() ? std::nullopt : std::optional(*it);
    }

    HWND m_window;
    HotkeyBindings m_bindings;
    QHash<std::pair<KeyId, ModifierMask>, HotkeyAction> m_actionAt;
    KeySet m_boundKeys;
    // Which of the tracked keys are down now.
    KeySet m_down;
};

RawInputHotkeyBackend::RawInputHotkeyBackend(HWND window, const HotkeyBindings &bindings)
    : m_window(window), m_bindings(bindings)
{
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    mapKeys();
}

RawInputHotkeyBackend::~RawInputHotkeyBackend()
{
    const RAWINPUTDEVICE keyboard{1, 6, RIDEV_REMOVE, nullptr};
    RegisterRawInputDevices(&keyboard, 1, sizeof keyboard);
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
}

LRESULT CALLBACK RawInputHotkeyBackend::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                                       LPARAM lParam)
{
    if (message == WM_INPUT) {
        auto *backend =
            reinterpret_cast<RawInputHotkeyBackend *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // A handler may remove the last control; the dispatcher then lets
        // this source go only once it has returned.
        if (backend)
            backend->handleRawInput(reinterpret_cast<HRAWINPUT>(lParam));
    }
    // WM_INPUT, too, wants the default handling, which frees its data.
    return DefWindowProcW(window, message, wParam, lParam);
}

void RawInputHotkeyBackend::sync()
{
    MSG message;
    while (PeekMessageW(&message, m_window, WM_INPUT, WM_INPUT, PM_REMOVE))
        DispatchMessageW(&message);
}

void RawInputHotkeyBackend::handleRawInput(HRAWINPUT input)
{
    RAWINPUT raw;
    UINT size = sizeof raw;
    if (GetRawInputData(input, RID_INPUT, &raw, &size, sizeof(RAWINPUTHEADER)) == UINT(-1) ||
        raw.header.dwType != RIM_TYPEKEYBOARD)
        return;
    const RAWKEYBOARD &key = raw.data.keyboard;
    // 0xff: part of an escaped sequence (Pause) rather than a key. Shift
    // with the extended flag: made up by Windows around a keypad key pressed
    // with Shift and NumLock on.
    if (key.VKey == 0xff || (key.VKey == VK_SHIFT && (key.Flags & RI_KEY_E0)))
        return;
    handleKey(keyIdOf(key.VKey, key.Flags & RI_KEY_E0, key.MakeCode), !(key.Flags & RI_KEY_BREAK));
}

void RawInputHotkeyBackend::handleKey(KeyId key, bool down)
{
    if (key <= 0 || key >= keyIdCount || !isTracked(key))
        return;
    if (!down) {
        m_down.reset(key);
        return;
    }
    // A key that is already down repeats: one physical press, one event.
    if (m_down.test(key))
        return;
    m_down.set(key);
    if (const std::optional<HotkeyAction> action = actionAt(key, heldModifiers()))
        report(*action);
}

ModifierMask RawInputHotkeyBackend::heldModifiers() const
{
    ModifierMask held = 0;
    for (KeyId key = 0; key < keyIdCount; ++key) {
        if (m_down.test(key))
            held |= modifierOfKey(key);
    }
    return held;
}

std::optional<HotkeyAction> RawInputHotkeyBackend::actionOfKey(quint32 nativeKeycode,
                                                              Qt::KeyboardModifiers modifiers) const
{
    // Qt's native scan code of a key message carries the extended flag as
    // bit 8.
    const bool extended = nativeKeycode & 0x100;
    const UINT scanCode = nativeKeycode & 0xff;
    const UINT vkey = MapVirtualKeyW(scanCode | (extended ? 0xe000 : 0), MAPVK_VSC_TO_VK_EX);
    if (vkey == 0)
        return std::nullopt;
    const KeyId key = keyIdOf(vkey, extended, scanCode);
    if (key <= 0 || key >= keyIdCount)
        return std::nullopt;
    return actionAt(key, modifierMaskOf(modifiers));
}

QString RawInputHotkeyBackend::whyNotWatchable(const KeyChord &chord) const
{
    if (keyIdOf(chord) == 0)
        return QStringLiteral("the keyboard has no such key");
    return {};
}

void RawInputHotkeyBackend::mapKeys()
{
    // Where two chords come to the same key (Num+8 and Num+Up are one key),
    // the action listed first has it.
    m_actionAt.clear();
    m_boundKeys.reset();
    for (const HotkeyActionInfo &info : hotkeyActions()) {
        const KeyChord chord = m_bindings.chord(info.action);
        const KeyId key = chord.isEmpty() ? 0 : keyIdOf(chord);
        if (key <= 0 || key >= keyIdCount || modifierOfKey(key) != 0)
            continue;
        const ModifierMask modifiers = modifierMaskOf(chord.modifiers);
        if (m_actionAt.contains({key, modifiers}))
            continue;
        m_actionAt.insert({key, modifiers}, info.action);
        m_boundKeys.set(key);
    }
    // A held key stays down across new bindings; forget the keys that are no
    // longer of interest.
    for (KeyId key = 0; key < keyIdCount; ++key) {
        if (!isTracked(key))
            m_down.reset(key);
    }
}

// Makes the window and asks for the keyboard's raw input; on failure says why.
std::unique_ptr<KeyboardHotkeySource> openRawInputBackend(const HotkeyBindings &bindings,
                                                         QString &reason)
{
    const HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = RawInputHotkeyBackend::windowProcedure;
    windowClass.hInstance = module;
    windowClass.lpszClassName = WindowClass;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        reason = QStringLiteral("cannot register the window for raw input (error %1)")
                     .arg(GetLastError());
        return nullptr;
    }
    const HWND window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WindowClass, L"",
                                        WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, module, nullptr);
    if (!window) {
        reason = QStringLiteral("cannot make the window for raw input (error %1)")
                     .arg(GetLastError());
        return nullptr;
    }
    // Usage page 1 (generic desktop), usage 6 (keyboard); the keys reach the
    // window while other programs have the focus.
    const RAWINPUTDEVICE keyboard{1, 6, RIDEV_INPUTSINK, window};
    if (!RegisterRawInputDevices(&keyboard, 1, sizeof keyboard)) {
        reason = QStringLiteral("Windows refused the keyboard's raw input (error %1)")
                     .arg(GetLastError());
        DestroyWindow(window);
        return nullptr;
    }
    return std::make_unique<RawInputHotkeyBackend>(window, bindings);
}

} // namespace

std::unique_ptr<KeyboardHotkeySource> createKeyboardHotkeySource(const HotkeyBindings &bindings,
                                                                 QString &reason)
{
    return openRawInputBackend(bindings, reason);
}
