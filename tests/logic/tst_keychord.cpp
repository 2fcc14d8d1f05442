// Key chords and their text forms: as the settings file stores hotkeys, and
// as desktops take them through the GlobalShortcuts portal.

#include "keys/keychord.h"
#include "keys/xdgshortcut.h"

#include <QTest>

// Makes KeyChord usable as a test data column. The macro has to stand outside namespaces and ahead
// of the first addColumn<KeyChord>.
Q_DECLARE_METATYPE(KeyChord)

namespace {

constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers keypad = Qt::KeypadModifier;

} // namespace

// Tests chordText, chordFromText, hasKeyName and xdgShortcutTrigger by their results alone. The
// rows for reading and for triggers name their chord by its text, so they lean on the round trip
// that writtenAndReadBack() and everyChordReadsBack() establish.
class TestKeyChord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The text a chord is written as; it reads back as the same chord.
    void writtenAndReadBack_data()
    {
        QTest::addColumn<KeyChord>("chord");
        QTest::addColumn<QString>("text");
        // The empty chord has a text of its own, the empty one, and reading that gives a chord and
        // not a failure.
        QTest::newRow("the empty chord") << KeyChord{} << "";
        QTest::newRow("Insert") << KeyChord{Qt::Key_Insert, {}} << "Ins";
        QTest::newRow("Page Up") << KeyChord{Qt::Key_PageUp, {}} << "PgUp";
        // The keypad is a modifier here, written "Num", which keeps its slash apart from the main
        // one in the next row.
        QTest::newRow("keypad divide") << KeyChord{Qt::Key_Slash, keypad} << "Num+/";
        QTest::newRow("slash beside the right Shift") << KeyChord{Qt::Key_Slash, {}} << "/";
        QTest::newRow("keypad multiply") << KeyChord{Qt::Key_Asterisk, keypad} << "Num+*";
        QTest::newRow("keypad 8") << KeyChord{Qt::Key_8, keypad} << "Num+8";
        QTest::newRow("8") << KeyChord{Qt::Key_8, {}} << "8";
        QTest::newRow("keypad Enter") << KeyChord{Qt::Key_Enter, keypad} << "Num+Enter";
        QTest::newRow("Ctrl+Shift+Insert")
            << KeyChord{Qt::Key_Insert, ctrl | shift} << "Ctrl+Shift+Ins";
        // Modifiers are written in this fixed order, however they were combined.
        QTest::newRow("every modifier, in Qt's order")
            << KeyChord{Qt::Key_Slash, chordModifiers} << "Meta+Ctrl+Alt+Shift+Num+/";
        QTest::newRow("the logo key") << KeyChord{Qt::Key_F5, Qt::MetaModifier} << "Meta+F5";
        // The plus is both separator and key, so a reader that simply splits at "+" would lose the
        // key in this row and the next two.
        QTest::newRow("the plus key with Ctrl") << KeyChord{Qt::Key_Plus, ctrl} << "Ctrl++";
        QTest::newRow("keypad plus") << KeyChord{Qt::Key_Plus, keypad} << "Num++";
        QTest::newRow("plus") << KeyChord{Qt::Key_Plus, {}} << "+";
        QTest::newRow("comma") << KeyChord{Qt::Key_Comma, Qt::AltModifier} << "Alt+,";
        QTest::newRow("a letter") << KeyChord{Qt::Key_Q, ctrl} << "Ctrl+Q";
        QTest::newRow("a Latin-1 letter") << KeyChord{Qt::Key_Odiaeresis, {}} << "Ö";
        // Sharp s has no capital within Latin-1, so it keeps its small form, unlike the letter in
        // the row before.
        QTest::newRow("sharp s") << KeyChord{Qt::Key_ssharp, {}} << "ß";
        QTest::newRow("Space") << KeyChord{Qt::Key_Space, shift} << "Shift+Space";
        QTest::newRow("F1") << KeyChord{Qt::Key_F1, {}} << "F1";
        QTest::newRow("F35") << KeyChord{Qt::Key_F35, {}} << "F35";
        QTest::newRow("Esc with Ctrl") << KeyChord{Qt::Key_Escape, ctrl} << "Ctrl+Esc";
        QTest::newRow("Tab") << KeyChord{Qt::Key_Tab, shift} << "Shift+Tab";
    }

    void writtenAndReadBack()
    {
        QFETCH(KeyChord, chord);
        QFETCH(QString, text);
        QCOMPARE(chordText(chord), text);
        const std::optional<KeyChord> read = chordFromText(text);
        QVERIFY(read);
        QCOMPARE(chordText(*read), text);
        // Compares the chords themselves; equal texts alone would not prove them equal.
        QVERIFY(*read == chord);
    }

    // Texts as a hand may have written them.
    void read_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("chord"); // its text, as written back; "-" for no chord
        QTest::newRow("any letter case") << "ctrl+shift+INS"
                                         << "Ctrl+Shift+Ins";
        QTest::newRow("modifiers in any order") << "Num+Shift+Alt+/"
                                                << "Alt+Shift+Num+/";
        QTest::newRow("a small letter") << "alt+q"
                                        << "Alt+Q";
        QTest::newRow("a small Latin-1 letter") << "ä"
                                                << "Ä";
        QTest::newRow("a function key in small letters") << "f12"
                                                         << "F12";
        QTest::newRow("Qt's long name for Insert") << "Insert"
                                                   << "-";
        QTest::newRow("an unknown name") << "Hyper+A"
                                         << "-";
        // Nothing follows the separator, so there is a modifier but no key. "Ctrl++" is the text
        // that has one.
        QTest::newRow("modifiers alone") << "Ctrl+"
                                         << "-";
        QTest::newRow("a modifier key") << "Shift"
                                        << "-";
        QTest::newRow("a lock key") << "CapsLock"
                                    << "-";
        QTest::newRow("a modifier twice") << "Ctrl+Ctrl+A"
                                          << "-";
        // Blanks are not trimmed around the separator, nor does one stand for a key; that key is
        // spelled "Space".
        QTest::newRow("blanks") << "Ctrl + A"
                                << "-";
        QTest::newRow("a blank") << " "
                                 << "-";
        QTest::newRow("two keys") << "A+B"
                                  << "-";
        // Function keys run from F1 to F35. F0 and F36 lie just outside, and F05 is refused
        // although its number is in range.
        QTest::newRow("F0") << "F0"
                            << "-";
        QTest::newRow("F36") << "F36"
                             << "-";
        QTest::newRow("F05") << "F05"
                             << "-";
        QTest::newRow("F+5") << "F+5"
                             << "-";
        QTest::newRow("no-break space") << QStringLiteral("\u00a0") << "-";
        QTest::newRow("a letter beyond Latin-1") << QStringLiteral("\u0436") << "-";
        // U+00FF is itself Latin-1, but letters are held by their capital, and this one's is
        // U+0178.
        QTest::newRow("y with diaeresis, whose capital is beyond Latin-1")
            << QStringLiteral("\u00ff") << "-";
        QTest::newRow("garbage") << "@Variant(\\0\\0\\0\\x7f)"
                                 << "-";
    }

    void read()
    {
        QFETCH(QString, text);
        QFETCH(QString, chord);
        const std::optional<KeyChord> read = chordFromText(text);
        // Turns a failed read into "-", so one column covers both outcomes.
        QCOMPARE(read ? chordText(*read) : QStringLiteral("-"), chord);
    }

    // Every key with a name, with every set of modifiers, reads back as
    // itself, and no two chords share a text.
    void everyChordReadsBack()
    {
        // Latin-1, then Qt's codes of the keys without a character.
        QSet<QString> texts;
        // Covers 0 to 0xff, then jumps to 0x1000000 and ends after 0x10000ff, 512 codes in all.
        // Counting through the gap would take some 16 million steps more.
        for (int key = 0; key < 0x1000100; key = key == 0xff ? 0x1000000 : key + 1) {
            if (!hasKeyName(Qt::Key(key)))
                continue;
            // Five modifiers give 32 subsets, one per value of bits. For bits = 5, binary 101, i =
            // 0 and i = 2 match and the chord gets Shift and Alt.
            for (int bits = 0; bits < 32; ++bits) {
                Qt::KeyboardModifiers modifiers;
                const Qt::KeyboardModifier each[] = {Qt::ShiftModifier, Qt::ControlModifier,
                                                     Qt::AltModifier, Qt::MetaModifier,
                                                     Qt::KeypadModifier};
                for (int i = 0; i < 5; ++i) {
                    if (bits & (1 << i))
                        modifiers |= each[i];
                }
                const KeyChord chord{Qt::Key(key), modifiers};
                const QString text = chordText(chord);
                // An empty text belongs to the empty chord, and a text seen before would make two
                // chords read back as one.
                QVERIFY2(!text.isEmpty() && !texts.contains(text), qPrintable(text));
                texts.insert(text);
                const std::optional<KeyChord> read = chordFromText(text);
                QVERIFY2(read && *read == chord, qPrintable(text));
            }
        }
        // The menu key's code lies in the second range, so this fails if the jump or the name
        // check leaves that range out; the loop alone would pass with nothing tested.
        QVERIFY(texts.contains(QStringLiteral("Menu")));
    }

    void keysWithoutAName_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Shift") << int(Qt::Key_Shift);
        QTest::newRow("Meta") << int(Qt::Key_Meta);
        QTest::newRow("CapsLock") << int(Qt::Key_CapsLock);
        QTest::newRow("NumLock") << int(Qt::Key_NumLock);
        QTest::newRow("volume up") << int(Qt::Key_VolumeUp);
        // Qt's key codes for letters are those of the capitals, so 0x61 is no key.
        QTest::newRow("a small letter") << int('a');
        // Qt reports Shift with Tab as this key of its own; a chord holds it as Key_Tab with
        // Shift, as the last row of writtenAndReadBack_data() does.
        QTest::newRow("Backtab") << int(Qt::Key_Backtab);
        QTest::newRow("unknown") << int(Qt::Key_unknown);
    }

    void keysWithoutAName()
    {
        QFETCH(int, key);
        QVERIFY(!hasKeyName(Qt::Key(key)));
        // The same empty text as for the empty chord, so the text cannot tell the two apart;
        // hasKeyName can.
        QCOMPARE(chordText({Qt::Key(key), {}}), QString());
    }

    void modifiersBeyondTheChordsHaveNoText()
    {
        // A modifier outside chordModifiers voids the whole text; it is not dropped to leave "A".
        QCOMPARE(chordText({Qt::Key_A, Qt::GroupSwitchModifier}), QString());
    }

    // The XDG shortcut text of a chord: xkbcommon's keysym names, worked out
    // from its keysym list by hand.
    void xdgShortcutTriggers_data()
    {
        QTest::addColumn<QString>("chord"); // as the settings file writes it
        QTest::addColumn<QString>("trigger");
        QTest::newRow("Insert") << "Ins"
                                << "Insert";
        QTest::newRow("Page Up") << "PgUp"
                                 << "Page_Up";
        // The trigger has no keypad modifier: "Num" turns into the KP_ prefix of the keysym.
        QTest::newRow("keypad divide") << "Num+/"
                                       << "KP_Divide";
        QTest::newRow("keypad multiply") << "Num+*"
                                         << "KP_Multiply";
        QTest::newRow("keypad digit") << "Num+8"
                                      << "KP_8";
        QTest::newRow("keypad Enter") << "Num+Enter"
                                      << "KP_Enter";
        QTest::newRow("keypad Page Down") << "Num+PgDown"
                                          << "KP_Page_Down";
        // The capital in the settings text becomes the small-letter keysym; "Q" would name another
        // one.
        QTest::newRow("letter, lower case") << "Ctrl+Q"
                                            << "CTRL+q";
        QTest::newRow("digit") << "Alt+1"
                               << "ALT+1";
        // The trigger has its own modifier order, and Meta becomes LOGO at its end.
        QTest::newRow("every modifier") << "Meta+Ctrl+Alt+Shift+F12"
                                        << "CTRL+ALT+SHIFT+LOGO+F12";
        QTest::newRow("function key") << "F35"
                                      << "F35";
        QTest::newRow("punctuation") << "Ctrl+/"
                                     << "CTRL+slash";
        QTest::newRow("backquote") << "`"
                                   << "grave";
        QTest::newRow("Backspace") << "Shift+Backspace"
                                   << "SHIFT+BackSpace";
        QTest::newRow("Space") << "Space"
                               << "space";
        QTest::newRow("no key") << ""
                                << "";
        // This chord is valid and has a settings text, yet gives an empty trigger, the same as no
        // key does.
        QTest::newRow("a letter without a name here") << "Ä"
                                                      << "";
    }

    void xdgShortcutTriggers()
    {
        QFETCH(QString, chord);
        const std::optional<KeyChord> read = chordFromText(chord);
        QVERIFY(read);
        QTEST(xdgShortcutTrigger(*read), "trigger");
    }
};

QTEST_APPLESS_MAIN(TestKeyChord)
#include "tst_keychord.moc"
