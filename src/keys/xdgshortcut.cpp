/*
 * Builds a chord's trigger text in two steps: the key's name first, then the modifier prefixes in
 * front of it. Function keys, digits and ASCII letters get computed names; the other keys are
 * looked up in one of two tables, chosen by the keypad flag. A key found nowhere yields an empty
 * string, which travels from the lookup through the name to the caller as an empty trigger.
 */
#include "xdgshortcut.h"

#include <algorithm>
#include <array>

namespace {

// The key is a plain int so that a row can hold a Qt::Key value or a character literal alike.
struct KeyName
{
    int key;
    const char *name;
};

// Qt's codes for printable ASCII keys equal the character codes, so the row for '/' matches
// Qt::Key_Slash. Digits, letters and function keys have no rows because keyName computes their
// names.
constexpr std::array namedKeys{
    KeyName{Qt::Key_Space, "space"},
    KeyName{Qt::Key_Escape, "Escape"},
    KeyName{Qt::Key_Tab, "Tab"},
    KeyName{Qt::Key_Backspace, "BackSpace"},
    KeyName{Qt::Key_Return, "Return"},
    KeyName{Qt::Key_Insert, "Insert"},
    KeyName{Qt::Key_Delete, "Delete"},
    KeyName{Qt::Key_Pause, "Pause"},
    KeyName{Qt::Key_Print, "Print"},
    KeyName{Qt::Key_SysReq, "Sys_Req"},
    KeyName{Qt::Key_Clear, "Clear"},
    KeyName{Qt::Key_Home, "Home"},
    KeyName{Qt::Key_End, "End"},
    KeyName{Qt::Key_Left, "Left"},
    KeyName{Qt::Key_Up, "Up"},
    KeyName{Qt::Key_Right, "Right"},
    KeyName{Qt::Key_Down, "Down"},
    KeyName{Qt::Key_PageUp, "Page_Up"},
    KeyName{Qt::Key_PageDown, "Page_Down"},
    KeyName{Qt::Key_Menu, "Menu"},
    // The printable ASCII characters that are no letter or digit.
    KeyName{'!', "exclam"},
    KeyName{'"', "quotedbl"},
    KeyName{'#', "numbersign"},
    KeyName{'$', "dollar"},
    KeyName{'%', "percent"},
    KeyName{'&', "ampersand"},
    KeyName{'\'', "apostrophe"},
    KeyName{'(', "parenleft"},
    KeyName{')', "parenright"},
    KeyName{'*', "asterisk"},
    KeyName{'+', "plus"},
    KeyName{',', "comma"},
    KeyName{'-', "minus"},
    KeyName{'.', "period"},
    KeyName{'/', "slash"},
    KeyName{':', "colon"},
    KeyName{';', "semicolon"},
    KeyName{'<', "less"},
    KeyName{'=', "equal"},
    KeyName{'>', "greater"},
    KeyName{'?', "question"},
    KeyName{'@', "at"},
    KeyName{'[', "bracketleft"},
    KeyName{'\\', "backslash"},
    KeyName{']', "bracketright"},
    KeyName{'^', "asciicircum"},
    KeyName{'_', "underscore"},
    KeyName{'`', "grave"},
    KeyName{'{', "braceleft"},
    KeyName{'|', "bar"},
    KeyName{'}', "braceright"},
    KeyName{'~', "asciitilde"},
};

// Qt names a keypad key by its twin on the main keyboard, with the keypad flag.
constexpr std::array keypadKeys{
    KeyName{Qt::Key_Space, "KP_Space"},    KeyName{Qt::Key_Tab, "KP_Tab"},
    KeyName{Qt::Key_Enter, "KP_Enter"},    KeyName{Qt::Key_F1, "KP_F1"},
    KeyName{Qt::Key_F2, "KP_F2"},          KeyName{Qt::Key_F3, "KP_F3"},
    KeyName{Qt::Key_F4, "KP_F4"},          KeyName{Qt::Key_Home, "KP_Home"},
    KeyName{Qt::Key_Left, "KP_Left"},      KeyName{Qt::Key_Up, "KP_Up"},
    KeyName{Qt::Key_Right, "KP_Right"},    KeyName{Qt::Key_Down, "KP_Down"},
    KeyName{Qt::Key_PageUp, "KP_Page_Up"}, KeyName{Qt::Key_PageDown, "KP_Page_Down"},
    KeyName{Qt::Key_End, "KP_End"},        KeyName{Qt::Key_Clear, "KP_Begin"},
    KeyName{Qt::Key_Insert, "KP_Insert"},  KeyName{Qt::Key_Delete, "KP_Delete"},
    KeyName{Qt::Key_Equal, "KP_Equal"},    KeyName{Qt::Key_Asterisk, "KP_Multiply"},
    KeyName{Qt::Key_Plus, "KP_Add"},       KeyName{Qt::Key_Comma, "KP_Separator"},
    KeyName{Qt::Key_Minus, "KP_Subtract"}, KeyName{Qt::Key_Period, "KP_Decimal"},
    KeyName{Qt::Key_Slash, "KP_Divide"},
};

// Returns a null string for a key without a row, which callers take as "no name" rather than as an
// error.
template <std::size_t N> QString find(const std::array<KeyName, N> &table, int key)
{
    const auto it = std::find_if(table.begin(), table.end(),
                                 [key](const KeyName &entry) { return entry.key == key; });
    return it == table.end() ? QString() : QString::fromLatin1(it->name);
}

QString keyName(const KeyChord &chord)
{
    const int key = chord.key;
    // The keypad has to be settled first, since both keyboards share key codes: Key_Slash is
    // "KP_Divide" with the flag and "slash" without it. A keypad key missing from its table stays
    // nameless and does not fall back to the main keyboard's name.
    if (chord.modifiers & Qt::KeypadModifier) {
        // Digit codes are consecutive, so Key_7 minus Key_0 gives 7 and the name "KP_7".
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return QStringLiteral("KP_%1").arg(key - Qt::Key_0);
        return find(keypadKeys, key);
    }
    // Function key codes are consecutive too: Key_F9 lies 8 above Key_F1, and adding 1 gives "F9".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    // Qt's letter codes are the capitals, so Key_A is 'A' and has to be lowered to "a"; a digit
    // passes through toLower unchanged.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return QChar(key).toLower();
    return find(namedKeys, key);
}

} // namespace

QString xdgShortcutTrigger(const KeyChord &chord)
{
    if (chord.isEmpty())
        return {};
    // Looked up before the prefixes are added, so that a nameless key gives an empty text and not
    // a bare "CTRL+".
    const QString name = keyName(chord);
    if (name.isEmpty())
        return {};
    QString trigger;
    // The prefixes have a fixed order, whatever the chord: Meta and Ctrl with Home give
    // "CTRL+LOGO+Home". The keypad flag adds no prefix, as the key's name already carries it.
    if (chord.modifiers & Qt::ControlModifier)
        trigger += QStringLiteral("CTRL+");
    if (chord.modifiers & Qt::AltModifier)
        trigger += QStringLiteral("ALT+");
    if (chord.modifiers & Qt::ShiftModifier)
        trigger += QStringLiteral("SHIFT+");
    if (chord.modifiers & Qt::MetaModifier)
        trigger += QStringLiteral("LOGO+");
    return trigger + name;
}
