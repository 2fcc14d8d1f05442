// The key of each hotkey action: binding with its conflicts, and the bindings'
// own section of the real settings file, with what a hand or damage may leave
// there. Chords are written as their text in the rows.

#include "bindingtexts.h"
#include "platform/hotkeys/hotkeybindings.h"
#include "stderrcapture.h"
#include "temporarysettings.h"

#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QRegularExpression>
#include <QTest>

namespace {

// A chord that cannot be read is a mistake in a row, so qFatal ends the whole run instead of
// letting the test go on with another key. Empty text has to give the empty chord, because rows
// such as "stop=" use it to clear a key.
KeyChord chord(const QString &text)
{
    const std::optional<KeyChord> chord = chordFromText(text);
    if (!chord)
        qFatal("the test's chord \"%s\" names no key", qPrintable(text));
    return *chord;
}

// Ends the run on an unknown name, for the same reason as chord().
HotkeyAction action(const QString &name)
{
    const std::optional<HotkeyAction> action = hotkeyActionNamed(name);
    if (!action)
        qFatal("the test names no action \"%s\"", qPrintable(name));
    return *action;
}

// The lines of a section of the file as they are on disk.
QStringList sectionOnDisk(const QString &path, const QString &section)
{
    // Reads the raw lines and not through QSettings, which would undo the very quotes and escapes
    // that the writing test looks for. A file that cannot be opened gives an empty list.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    bool inSection = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Each header line decides anew: the wanted one switches collecting on, the next one
        // switches it off. Headers themselves are not collected.
        if (line.startsWith(u'['))
            inSection = line == u'[' + section + u']';
        else if (inSection && !line.isEmpty())
            lines << line;
    }
    return lines;
}

} // namespace

// The binding test works on a HotkeyBindings in memory; reading and writing go through a temporary
// settings file. The rows give bindings as "action=chord" texts, mostly as differences from the
// defaults, which theDefaults() spells out in full.
class TestHotkeyBindings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test and each row, so a Qt warning fails whichever one it
    // comes from. The complaints expected by reading() therefore have to reach standard error by
    // another way than qWarning.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void theDefaults()
    {
        QCOMPARE(bindingTexts(HotkeyBindings()),
                 (QStringList{
                     "start=Ins", "stop=PgUp", "reset=Home", "switch-team=Num+/", "next-map=Num+*",
                     "toggle-hotkeys=", "nudge-later=", "nudge-earlier=", "toggle-overlay="}));
    }

    // Binds in order, "action=chord"; each bind is refused by the action that
    // has the chord already, or taken.
    void binding_data()
    {
        QTest::addColumn<QStringList>("binds");
        QTest::addColumn<QStringList>("refusedBy"); // per bind: the holder's name, or ""
        QTest::addColumn<QStringList>("bindings");

        QTest::newRow("a free key with a modifier")
            << QStringList{"start=Ctrl+Ins"} << QStringList{""}
            << defaultBindingTexts({{"start", "Ctrl+Ins"}});
        // A refused bind changes nothing: start keeps its old key and stop keeps PgUp.
        QTest::newRow("another action's key is refused, naming it")
            << QStringList{"start=PgUp"} << QStringList{"stop"} << defaultBindingTexts({});
        QTest::newRow("its own key again")
            << QStringList{"stop=PgUp"} << QStringList{""} << defaultBindingTexts({});
        // The order matters: stop gives up PgUp first, then start can take it. The other way round
        // start would be refused, as in the row above.
        QTest::newRow("a key freed by another action can be taken")
            << QStringList{"stop=", "start=PgUp"} << QStringList{"", ""}
            << defaultBindingTexts({{"start", "PgUp"}, {"stop", ""}});
        QTest::newRow("modifiers make it another key")
            << QStringList{"toggle-hotkeys=Shift+PgUp", "nudge-later=Meta+PgUp",
                           "nudge-earlier=Ctrl+Alt+PgUp"}
            << QStringList{"", "", ""}
            << defaultBindingTexts({{"toggle-hotkeys", "Shift+PgUp"},
                                    {"nudge-later", "Meta+PgUp"},
                                    {"nudge-earlier", "Ctrl+Alt+PgUp"}});
        // The keypad is part of the chord, so "/" is free while "Num+/" still belongs to
        // switch-team.
        QTest::newRow("the keypad's key is another key")
            << QStringList{"nudge-later=/", "nudge-earlier=Num+/"} << QStringList{"", "switch-team"}
            << defaultBindingTexts({{"nudge-later", "/"}});
        // The empty chord has no holder, so start and stop can both be cleared. Then start takes
        // F9, and stop, refused, stays without a key.
        QTest::newRow("unbound actions share no key")
            << QStringList{"start=", "stop=", "start=F9", "stop=F9"}
            << QStringList{"", "", "", "start"}
            << defaultBindingTexts({{"start", "F9"}, {"stop", ""}});
    }

    void binding()
    {
        QFETCH(QStringList, binds);
        QFETCH(QStringList, refusedBy);
        HotkeyBindings bindings;
        for (qsizetype i = 0; i < binds.size(); ++i) {
            // section(u'=', 1) takes all that follows the first equals sign, so nothing after it
            // gives the empty chord.
            const std::optional<HotkeyAction> holder = bindings.bind(
                action(binds[i].section(u'=', 0, 0)), chord(binds[i].section(u'=', 1)));
            // bind() returns the action that holds the chord, or nothing when the chord was taken;
            // nothing becomes the empty text of the row.
            QCOMPARE(holder ? hotkeyActionInfo(*holder).name.toString() : QString(), refusedBy[i]);
        }
        QTEST(bindingTexts(bindings), "bindings");
        // Looking up by chord must be the reverse of looking up by action. For a bound action this
        // also shows that no other action has its key; the empty chord must find no action, though
        // several may be unbound.
        for (const HotkeyActionInfo &info : hotkeyActions()) {
            const KeyChord bound = bindings.chord(info.action);
            QCOMPARE(bindings.actionOn(bound),
                     bound.isEmpty() ? std::nullopt : std::optional(info.action));
        }
    }

    // The section of the settings file as a hand or damage may leave it, what
    // it reads as, and what is said about it.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("bindings");
        QTest::addColumn<QStringList>("said");

        QTest::newRow("no file: the original keys")
            << QByteArray() << defaultBindingTexts({}) << QStringList{};
        // The start=F2 stands in another section, so it must not be taken for a hotkey.
        QTest::newRow("only the other settings")
            << QByteArray("[Settings]\nAlliesspw=20\nstart=F2\n") << defaultBindingTexts({})
            << QStringList{};
        // An empty value clears the key, while an action without a line, such as reset here, keeps
        // its default.
        QTest::newRow("keys changed, one cleared, one given")
            << QByteArray("[Hotkeys]\nstart=Ctrl+Ins\nstop=\ntoggle-hotkeys=F9\n")
            << defaultBindingTexts({{"start", "Ctrl+Ins"}, {"stop", ""}, {"toggle-hotkeys", "F9"}})
            << QStringList{};
        // Case, the order of the modifiers, blanks round the equals sign and quotes make no
        // difference: "shift+ctrl+f1" reads as Ctrl+Shift+F1.
        QTest::newRow("as a hand writes it")
            << QByteArray("[Hotkeys]\nswitch-team = shift+ctrl+f1\nnudge-later=\"Ctrl+,\"\n")
            << defaultBindingTexts({{"switch-team", "Ctrl+Shift+F1"}, {"nudge-later", "Ctrl+,"}})
            << QStringList{};
        // QSettings takes a value with an unquoted comma for a list, here "Alt+" and an empty
        // text, yet it must read as the one chord.
        QTest::newRow("a comma left unquoted")
            << QByteArray("[Hotkeys]\nnudge-earlier=Alt+,\n")
            << defaultBindingTexts({{"nudge-earlier", "Alt+,"}}) << QStringList{};
        // An unknown action is passed over without a word, unlike an unknown key.
        QTest::newRow("an action this run does not know")
            << QByteArray("[Hotkeys]\nmute-cues=F3\n") << defaultBindingTexts({}) << QStringList{};
        // The portable name of this key is "Ins"; the longer word is not accepted.
        QTest::newRow("an unknown key name")
            << QByteArray("[Hotkeys]\nstart=Insert\n") << defaultBindingTexts({})
            << QStringList{"the hotkey setting start=\"Insert\" names no key; start keeps its "
                           "default key, Ins"};
        QTest::newRow("garbage")
            << QByteArray("[Hotkeys]\nreset=Ctrl+Ctrl+Q\nnext-map=\\x1b[2J\n")
            << defaultBindingTexts({})
            << QStringList{"the hotkey setting reset=\"Ctrl+Ctrl+Q\" names no key; reset keeps "
                           "its default key, Home",
                           "the hotkey setting next-map=\"\x1b[2J\" names no key; next-map keeps "
                           "its default key, Num+*"};
        // This action has no default to fall back on, so the message ends differently.
        QTest::newRow("garbage for an unbound action")
            << QByteArray("[Hotkeys]\nnudge-later=later\n") << defaultBindingTexts({})
            << QStringList{"the hotkey setting nudge-later=\"later\" names no key; nudge-later has "
                           "no key"};
        // The action that loses the shared key falls back to its default, as long as that is free.
        QTest::newRow("two actions on one key")
            << QByteArray("[Hotkeys]\nstop=F5\nreset=F5\n") << defaultBindingTexts({{"stop", "F5"}})
            << QStringList{"the hotkey setting reset=\"F5\" asks for the key of stop; reset keeps "
                           "its default key, Home"};
        // A key set in the file goes before another action's default. The file gives stop no key
        // of its own, so it ends without one instead of pushing start off PgUp.
        QTest::newRow("a key that is another action's default")
            << QByteArray("[Hotkeys]\nstart=PgUp\n")
            << defaultBindingTexts({{"start", "PgUp"}, {"stop", ""}})
            << QStringList{"the key of stop, PgUp, is the key of start; stop has no key"};
        // reset is refused F7, which start has, and its default Home has gone to stop, so nothing
        // is left for it.
        QTest::newRow("two on one key, and the default taken too")
            << QByteArray("[Hotkeys]\nstart=F7\nstop=Home\nreset=F7\n")
            << defaultBindingTexts({{"start", "F7"}, {"stop", "Home"}, {"reset", ""}})
            << QStringList{"the hotkey setting reset=\"F7\" asks for the key of start; its default "
                           "key, Home, is the key of stop, so reset has no key"};
    }

    void reading()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, said);
        TemporarySettings settings;
        // For the row without a file nothing is written, so the reader meets a missing file, not
        // an empty one.
        if (!file.isEmpty())
            settings.writeFile(file);

        // The capture has to begin before the first read, which is the one that speaks.
        StderrCapture capture;
        QTEST(bindingTexts(readHotkeyBindings()), "bindings");
        // Said once per run: a second read is silent, and reads the same.
        QTEST(bindingTexts(readHotkeyBindings()), "bindings");
        QStringList expected;
        for (const QString &line : said)
            expected.append(QStringLiteral("Vorlent: ") + line);
        QCOMPARE(capture.lines(), expected);
        // Reading writes nothing: what was wrong stays until the user changes
        // a binding.
        QVERIFY(settings.writes.isEmpty());
        // A file that cannot be opened counts as empty, which fits the row that has none.
        QFile onDisk(settings.filePath());
        QCOMPARE(onDisk.open(QIODevice::ReadOnly) ? onDisk.readAll() : QByteArray(), file);
    }

    // Written, every action is in the file, and the file reads back as the
    // same bindings.
    void writing_data()
    {
        QTest::addColumn<QStringList>("binds");
        QTest::addColumn<QStringList>("lines"); // of the section on disk, sorted as QSettings does

        QTest::newRow("the defaults")
            << QStringList{}
            << QStringList{"next-map=Num+*",    "nudge-earlier=",  "nudge-later=",
                           "reset=Home",        "start=Ins",       "stop=PgUp",
                           "switch-team=Num+/", "toggle-hotkeys=", "toggle-overlay="};
        // In "Alt+Num++" the last plus is the key itself, the one on the keypad.
        QTest::newRow("changed, with modifiers, cleared")
            << QStringList{"start=Ctrl+Shift+Ins", "stop=", "toggle-hotkeys=Meta+F12",
                           "nudge-later=Alt+Num++"}
            << QStringList{"next-map=Num+*",    "nudge-earlier=",          "nudge-later=Alt+Num++",
                           "reset=Home",        "start=Ctrl+Shift+Ins",    "stop=",
                           "switch-team=Num+/", "toggle-hotkeys=Meta+F12", "toggle-overlay="};
        // Comma, semicolon and equals sign have a meaning in an INI file and force quotes;
        // backslash and double quote are escaped instead. Ä is stored as its two UTF-8 bytes.
        QTest::newRow("keys that INI quotes or escapes")
            << QStringList{"start=Ctrl+,",   "stop=;",           "reset==",
                           "nudge-later=\\", "nudge-earlier=\"", "toggle-hotkeys=Ä"}
            << QStringList{"next-map=Num+*",    "nudge-earlier=\\\"",      "nudge-later=\\\\",
                           "reset=\"=\"",       "start=\"Ctrl+,\"",        "stop=\";\"",
                           "switch-team=Num+/", "toggle-hotkeys=\xc3\x84", "toggle-overlay="};
    }

    void writing()
    {
        QFETCH(QStringList, binds);
        TemporarySettings settings;
        HotkeyBindings bindings;
        // No holder returned means the bind was taken. In "reset==" everything after the first
        // equals sign is the chord, so the key is "=".
        for (const QString &bind : binds)
            QVERIFY(!bindings.bind(action(bind.section(u'=', 0, 0)), chord(bind.section(u'=', 1))));
        writeHotkeyBindings(bindings);

        QTEST(sectionOnDisk(settings.filePath(), QStringLiteral("Hotkeys")), "lines");
        // Nothing of the other settings' section.
        QCOMPARE(settings.onDisk(), (QMap<QString, QString>{}));
        // A fresh run reads them back.
        TemporarySettings nextRun;
        // QFile::copy makes no folders, so the target's folder has to exist first.
        QDir().mkpath(QFileInfo(nextRun.filePath()).path());
        QVERIFY(QFile::copy(settings.filePath(), nextRun.filePath()));
        QCOMPARE(bindingTexts(readHotkeyBindings()), bindingTexts(bindings));
    }

    // The chords' text is Qt's portable key sequence text, both ways, for
    // every key that has a name.
    void textIsQtsPortableText()
    {
        // No modifier, the keypad alone, two together and all that a chord may have.
        const Qt::KeyboardModifiers sets[] = {
            {}, Qt::KeypadModifier, Qt::ControlModifier | Qt::ShiftModifier, chordModifiers};
        // Walks 0 to 0xff, the Latin-1 keys, then jumps to 0x1000000, where Qt's keys without a
        // character begin, and ends after 0x10000ff. Walking the gap between would cost some 16
        // million steps.
        for (int key = 0; key < 0x1000100; key = key == 0xff ? 0x1000000 : key + 1) {
            if (!hasKeyName(Qt::Key(key)))
                continue;
            for (const Qt::KeyboardModifiers modifiers : sets) {
                const QKeyCombination combination(modifiers, Qt::Key(key));
                const QString text = chordText({Qt::Key(key), modifiers});
                QCOMPARE(text, QKeySequence(combination).toString(QKeySequence::PortableText));
                const QKeySequence read =
                    QKeySequence::fromString(text, QKeySequence::PortableText);
                // A key sequence can hold several chords with commas between them, so the count
                // shows that a text such as "Ctrl+," was read as one chord and not split.
                QVERIFY2(read.count() == 1 && read[0] == combination, qPrintable(text));
            }
        }
    }
};

// Creates only a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestHotkeyBindings)
#include "tst_hotkeybindings.moc"
