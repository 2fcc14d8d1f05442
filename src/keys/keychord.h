#pragma once

#include <QString>
#include <QStringView>
#include <Qt>
#include <optional>

// A key and the exact modifiers held with it: what a hotkey is bound to. The
// modifiers are Shift, Ctrl, Alt and Meta (the logo key); Qt's keypad flag
// tells a keypad key from its twin on the main keyboard. Lock keys are never
// part of a chord. An empty chord binds nothing.
struct KeyChord
{
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;

    bool isEmpty() const { return key == Qt::Key_unknown; }
    bool operator==(const KeyChord &) const = default;
};

// The modifiers that a chord can hold, the keypad flag included.
inline constexpr Qt::KeyboardModifiers chordModifiers = Qt::ShiftModifier | Qt::ControlModifier |
                                                        Qt::AltModifier | Qt::MetaModifier |
                                                        Qt::KeypadModifier;

// The text form of chords, the way settings store them. It is Qt's portable
// key sequence text: the modifiers in the order "Meta+Ctrl+Alt+Shift+", then
// "Num+" for a keypad key, then the key's name: "Ins", "PgUp", "Home", "F5",
// "Space", "Esc", or the character on the key ("A", "1", "/", "+", "Ä").
// "Num+/" is the keypad's divide key, "/" the one beside the right Shift.
//
// A chord's text reads back as the same chord. Reading ignores letter case and
// takes the modifiers in any order; anything else, or a key without a name
// here (the modifier and lock keys themselves, media keys), is no chord.

// The chord's text; empty for the empty chord and for a key without a name.
QString chordText(const KeyChord &chord);
// The chord of a text; nothing when the text names none. The empty text is
// the empty chord.
std::optional<KeyChord> chordFromText(QStringView text);
// Whether a chord of this key has a text form, and so can be stored.
bool hasKeyName(Qt::Key key);
