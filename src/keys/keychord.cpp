#include "keychord.h"

#include <algorithm>
#include <array>

namespace {

struct KeyName
{
    Qt::Key key;
    QStringView name;
};

// The keys with a name of more than one character, as Qt's portable text
// spells them.
constexpr std::array<KeyName, 21> namedKeys{{
    {Qt::Key_Space, u"Space"},   {Qt::Key_Escape, u"Esc"},
    {Qt::Key_Tab, u"Tab"},       {Qt::Key_Backspace, u"Backspace"},
    {Qt::Key_Return, u"Return"}, {Qt::Key_Enter, u"Enter"},
    {Qt::Key_Insert, u"Ins"},    {Qt::Key_Delete, u"Del"},
    {Qt::Key_Pause, u"Pause"},   {Qt::Key_Print, u"Print"},
    {Qt::Key_SysReq, u"SysReq"}, {Qt::Key_Clear, u"Clear"},
    {Qt::Key_Home, u"Home"},     {Qt::Key_End, u"End"},
    {Qt::Key_Left, u"Left"},     {Qt::Key_Up, u"Up"},
    {Qt::Key_Right, u"Right"},   {Qt::Key_Down, u"Down"},
    {Qt::Key_PageUp, u"PgUp"},   {Qt::Key_PageDown, u"PgDown"},
    {Qt::Key_Menu, u"Menu"},
}};

constexpr int functionKeys = 35; // F1 to F35

struct ModifierName
{
    Qt::KeyboardModifier modifier;
    QStringView name;
};
// In the order the text writes them.
constexpr std::array<ModifierName, 5> modifierNames{{
    {Qt::MetaModifier, u"Meta"},
    {Qt::ControlModifier, u"Ctrl"},
    {Qt::AltModifier, u"Alt"},
    {Qt::ShiftModifier, u"Shift"},
    {Qt::KeypadModifier, u"Num"},
}};

// Keys named by their character: Qt's key codes of the printable Latin-1
// characters, which are the upper-case ones for letters. No-break space has
// no visible character, and Qt's text turns the micro sign into a Greek
// capital: both are left out.
bool isCharacterKey(int key)
{
    return (key > 0x20 && key < 0x7f && !(key >= u'a' && key <= u'z')) ||
           (key >= 0xa1 && key <= 0xdf && key != 0xb5) || key == 0xf7;
}

std::optional<Qt::Key> keyNamed(QStringView name)
{
    for (const KeyName &named : namedKeys) {
        if (name.compare(named.name, Qt::CaseInsensitive) == 0)
            return named.key;
    }
    if (name.size() >= 2 && (name[0] == u'F' || name[0] == u'f')) {
        bool isNumber = false;
        const int number = name.mid(1).toInt(&isNumber);
        // "F05" or "F+5" would read as numbers too; only the plain digits count.
        if (isNumber && number >= 1 && number <= functionKeys &&
            name.mid(1) == QString::number(number))
            return Qt::Key(Qt::Key_F1 + number - 1);
    }
    if (name.size() == 1) {
        const int key = name[0].toUpper().unicode();
        if (isCharacterKey(key))
            return Qt::Key(key);
    }
    return std::nullopt;
}

} // namespace

bool hasKeyName(Qt::Key key)
{
    for (const KeyName &named : namedKeys) {
        if (named.key == key)
            return true;
    }
    return (key >= Qt::Key_F1 && key < Qt::Key_F1 + functionKeys) || isCharacterKey(key);
}

QString chordText(const KeyChord &chord)
{
    if (chord.isEmpty() || !hasKeyName(chord.key) || (chord.modifiers & ~chordModifiers))
        return {};
    QString text;
    for (const ModifierName &modifier : modifierNames) {
        if (chord.modifiers & modifier.modifier) {
            text += modifier.name;
            text += u'+';
        }
    }
    for (const KeyName &named : namedKeys) {
        if (named.key == chord.key)
            return text += named.name;
    }
    if (chord.key >= Qt::Key_F1 && chord.key <= Qt::Key_F35)
        return text + u'F' + QString::number(chord.key - Qt::Key_F1 + 1);
    return text + QChar(chord.key);
}

std::optional<KeyChord> chordFromText(QStringView text)
{
    if (text.isEmpty())
        return KeyChord{};
    KeyChord chord;
    // "Ctrl++" is Ctrl with the plus key: a "+" that ends the text is the key.
    for (qsizetype plus = text.indexOf(u'+'); plus > 0 && plus + 1 < text.size();
         plus = text.indexOf(u'+')) {
        const QStringView name = text.left(plus);
        const auto modifier =
            std::find_if(modifierNames.begin(), modifierNames.end(), [name](const auto &known) {
                return name.compare(known.name, Qt::CaseInsensitive) == 0;
            });
        if (modifier == modifierNames.end())
            break;
        if (chord.modifiers & modifier->modifier)
            return std::nullopt;
        chord.modifiers |= modifier->modifier;
        text = text.mid(plus + 1);
    }
    const std::optional<Qt::Key> key = keyNamed(text);
    if (!key)
        return std::nullopt;
    chord.key = *key;
    return chord;
}
