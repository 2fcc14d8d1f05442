// The hotkey controls on a real X server: another client has the focus or
// grabs the keyboard, and the keys are typed through XTest.

#include "fakemessageboxes.h"
#include "platform/hotkeys/hotkeydispatcher.h"
#include "platform/hotkeys/hotkeystatus.h"
#include "stderrcapture.h"
#include "temporarysettings.h"
#include "windows/messagebox.h"
#include "windows/vbhotkey.h"
#include "xdriver.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <X11/keysym.h>
#include <algorithm>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <vector>

namespace {

struct Key
{
    const char *name;
    HotkeyAction action;
    xcb_keysym_t keysym;
};
// The five original keys of the program's windows.
constexpr Key keys[] = {
    {"Insert", HotkeyAction::Start, XK_Insert},
    {"Page Up", HotkeyAction::Stop, XK_Prior},
    {"Home", HotkeyAction::Reset, XK_Home},
    {"keypad divide", HotkeyAction::SwitchTeam, XK_KP_Divide},
    {"keypad multiply", HotkeyAction::NextMap, XK_KP_Multiply},
};

constexpr HotkeyAction Start = HotkeyAction::Start;
constexpr HotkeyAction Reset = HotkeyAction::Reset;

KeyChord chord(const char *text)
{
    return *chordFromText(QString::fromLatin1(text));
}

// A control of every action on a window that is never shown, on the original
// keys, and the logo key with Insert for a nudge. counts() lists how often
// each has fired, in the order of the action table.
class Controls
{
public:
    Controls()
    {
        for (const HotkeyActionInfo &info : hotkeyActions()) {
            auto *control = new VBHotKey(info.action, &window);
            m_entries.push_back({info.action, control,
                                 std::make_unique<QSignalSpy>(control, &VBHotKey::HotkeyPressed)});
        }
        HotkeyBindings bindings;
        bindings.bind(HotkeyAction::NudgeLater, chord("Meta+Ins"));
        HotkeyDispatcher::acquire()->setBindings(bindings);
    }

    VBHotKey *control(HotkeyAction action) const { return entry(action).control; }
    QSignalSpy &spy(HotkeyAction action) const { return *entry(action).spy; }

    QList<int> counts() const
    {
        QList<int> counts;
        for (const Entry &entry : m_entries)
            counts.append(int(entry.spy->count()));
        return counts;
    }
    // What counts() is after one press that reached only the given control,
    // and after one press for each of the given controls.
    static QList<int> once(HotkeyAction action) { return onceEach({action}); }
    static QList<int> onceEach(std::initializer_list<HotkeyAction> actions)
    {
        QList<int> counts = none();
        for (HotkeyAction action : actions)
            counts[indexOf(action)] = 1;
        return counts;
    }
    static QList<int> none() { return QList<int>(hotkeyActions().size(), 0); }

    QWidget window;

private:
    struct Entry
    {
        HotkeyAction action;
        QPointer<VBHotKey> control;
        std::unique_ptr<QSignalSpy> spy;
    };

    const Entry &entry(HotkeyAction action) const
    {
        return m_entries[std::size_t(indexOf(action))];
    }
    static qsizetype indexOf(HotkeyAction action)
    {
        const auto actions = hotkeyActions();
        return std::find_if(
                   actions.begin(), actions.end(),
                   [action](const HotkeyActionInfo &info) { return info.action == action; }) -
               actions.begin();
    }

    std::vector<Entry> m_entries;
};

// Turns lock keys on for its lifetime.
class LocksOn
{
public:
    LocksOn(XDriver &client, const QList<uint> &lockKeysyms)
        : m_client(client), m_keysyms(lockKeysyms)
    {
        for (uint keysym : m_keysyms)
            m_client.tapKey(xcb_keysym_t(keysym));
        m_client.sync();
    }
    ~LocksOn()
    {
        for (uint keysym : m_keysyms)
            m_client.tapKey(xcb_keysym_t(keysym));
        m_client.sync();
    }

private:
    XDriver &m_client;
    QList<uint> m_keysyms;
};

// Changes the keyboard mapping for its lifetime.
class MappingChange
{
public:
    explicit MappingChange(XDriver &client) : m_client(client) {}
    ~MappingChange()
    {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it)
            m_client.setKeysyms(it->first, it->second);
    }
    void set(xcb_keycode_t keycode, xcb_keysym_t keysym)
    {
        QList<xcb_keysym_t> row = m_client.keysyms(keycode);
        m_saved.emplace_back(keycode, row);
        row.fill(XCB_NO_SYMBOL);
        row[0] = keysym;
        m_client.setKeysyms(keycode, row);
    }

private:
    XDriver &m_client;
    std::vector<std::pair<xcb_keycode_t, QList<xcb_keysym_t>>> m_saved;
};

// Keys typed together: pressed in order, released in reverse.
using Keys = QList<uint>;

// The sockets of this process that are connected to the X server.
QList<int> xServerSockets()
{
    QList<int> sockets;
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files);
    for (const QString &name : fds) {
        const int fd = name.toInt();
        struct stat status;
        sockaddr_un peer{};
        socklen_t length = sizeof peer;
        if (fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode) ||
            getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0 ||
            peer.sun_family != AF_UNIX)
            continue;
        // An abstract address starts with a zero byte.
        const qsizetype pathLength = qsizetype(length) - qsizetype(offsetof(sockaddr_un, sun_path));
        if (QByteArray(peer.sun_path, pathLength).contains("/.X11-unix/X"))
            sockets.append(fd);
    }
    return sockets;
}

// Processor time of this process so far, in milliseconds.
qint64 processorTime()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

} // namespace

Q_DECLARE_METATYPE(HotkeyAction)

class TestHotkeysX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void eachKeyFiresOnlyItsOwnControl_data();
    void eachKeyFiresOnlyItsOwnControl();
    void lockKeysDoNotMatter_data();
    void lockKeysDoNotMatter();
    void modifiersMakeItAnotherKey_data();
    void modifiersMakeItAnotherKey();
    void modifierHeldBeforeTheFirstControlCounts();
    void heldKeyFiresOnce();
    void destroyedControlNoLongerFires();
    void handlerMayDestroyEveryControl();
    void pressesAreIgnoredWhileAMessageBoxIsOpen();
    void reboundKeyFiresUnderAGrab_data();
    void reboundKeyFiresUnderAGrab();
    void pausedOrTakingAKey_data();
    void pausedOrTakingAKey();
    void keysThatCannotBeWatched_data();
    void keysThatCannotBeWatched();
    void chordsOnTheirLevels_data();
    void chordsOnTheirLevels();
    void layoutSwitchWhileRunning();
    void layoutLockedByAKeyIsFollowed();
    void oneKeyIsOneBinding_data();
    void oneKeyIsOneBinding();
    void mappingChangesAreFollowed();
    void pressRightAfterAMappingChangeCounts();
    void brokenConnectionIsLeftQuietly();
    void withoutHotkeysTheProgramSaysSoOnce_data();
    void withoutHotkeysTheProgramSaysSoOnce();

private:
    // Binds the action to the chord in place of its key.
    static void rebind(HotkeyAction action, const QString &text)
    {
        const std::shared_ptr<HotkeyDispatcher> backend = HotkeyDispatcher::acquire();
        HotkeyBindings bindings = backend->bindings();
        QVERIFY(!bindings.bind(action, *chordFromText(text)));
        backend->setBindings(bindings);
    }
    void type(const Keys &keys) { m_other->chord(QList<xcb_keysym_t>(keys.cbegin(), keys.cend())); }

    // Returns once the back end has handled every key typed so far.
    void syncHotkeys()
    {
        m_other->sync();
        HotkeyDispatcher::acquire()->sync();
    }

    // The back end reads the bindings from there when it starts.
    TemporarySettings m_settings;
    std::unique_ptr<XDriver> m_other;
    std::unique_ptr<Controls> m_controls;
};

void TestHotkeysX11::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void TestHotkeysX11::init()
{
    m_other = std::make_unique<XDriver>();
    QVERIFY2(m_other->error().isEmpty(), qPrintable(m_other->error()));
    m_other->takeFocus();
    QVERIFY(m_other->hasFocus());
    m_controls = std::make_unique<Controls>();
    QVERIFY(HotkeyStatus::instance().keyboardServes());
}

void TestHotkeysX11::cleanup()
{
    m_controls.reset();
    m_other.reset();
}

void TestHotkeysX11::eachKeyFiresOnlyItsOwnControl_data()
{
    QTest::addColumn<HotkeyAction>("action");
    QTest::addColumn<uint>("keysym");
    QTest::addColumn<bool>("grabbed");
    for (const bool grabbed : {false, true}) {
        for (const Key &key : keys) {
            QTest::addRow("%s, %s", key.name,
                          grabbed ? "keyboard grabbed by another client"
                                  : "another client has the focus")
                << key.action << uint(key.keysym) << grabbed;
        }
    }
}

void TestHotkeysX11::eachKeyFiresOnlyItsOwnControl()
{
    QFETCH(HotkeyAction, action);
    QFETCH(uint, keysym);
    QFETCH(bool, grabbed);
    if (grabbed)
        QVERIFY(m_other->grabKeyboard());

    m_other->tapKey(xcb_keysym_t(keysym));
    QTRY_COMPARE(m_controls->spy(action).count(), 1);
    syncHotkeys();
    QCOMPARE(m_controls->counts(), Controls::once(action));
    // The other client got the key as well: it does have the keyboard.
    QCOMPARE(m_other->takeKeyPresses(), 1);
}

void TestHotkeysX11::lockKeysDoNotMatter_data()
{
    QTest::addColumn<QList<uint>>("locks");
    QTest::newRow("NumLock") << QList<uint>{XK_Num_Lock};
    QTest::newRow("CapsLock") << QList<uint>{XK_Caps_Lock};
    QTest::newRow("ScrollLock") << QList<uint>{XK_Scroll_Lock};
    QTest::newRow("NumLock and CapsLock") << QList<uint>{XK_Num_Lock, XK_Caps_Lock};
}

void TestHotkeysX11::lockKeysDoNotMatter()
{
    QFETCH(QList<uint>, locks);
    const LocksOn locksOn(*m_other, locks);
    for (uint lock : locks) {
        // A lock that sets a modifier bit (NumLock, CapsLock) must show it.
        const uint16_t mask = m_other->modifierMask(lock);
        QVERIFY(mask == 0 || (m_other->keyboardState() & mask));
    }

    for (const Key &key : keys) {
        m_other->tapKey(key.keysym);
        QTRY_COMPARE(m_controls->spy(key.action).count(), 1);
    }
    syncHotkeys();
    QCOMPARE(m_controls->counts(),
             Controls::onceEach({Start, HotkeyAction::Stop, Reset, HotkeyAction::SwitchTeam,
                                 HotkeyAction::NextMap}));
}

void TestHotkeysX11::modifiersMakeItAnotherKey_data()
{
    QTest::addColumn<QList<uint>>("held");
    QTest::addColumn<bool>("logoOnly");
    QTest::newRow("Shift_L") << QList<uint>{XK_Shift_L} << false;
    QTest::newRow("Shift_R") << QList<uint>{XK_Shift_R} << false;
    QTest::newRow("Control_L") << QList<uint>{XK_Control_L} << false;
    QTest::newRow("Control_R") << QList<uint>{XK_Control_R} << false;
    QTest::newRow("Alt_L") << QList<uint>{XK_Alt_L} << false;
    QTest::newRow("Super_L") << QList<uint>{XK_Super_L} << true;
    QTest::newRow("Super_L and Shift_L") << QList<uint>{XK_Super_L, XK_Shift_L} << false;
}

void TestHotkeysX11::modifiersMakeItAnotherKey()
{
    QFETCH(QList<uint>, held);
    QFETCH(bool, logoOnly);

    for (uint keysym : held) {
        const xcb_keycode_t keycode = m_other->keycode(keysym);
        QVERIFY2(keycode != 0, "the keyboard mapping lacks a modifier key");
        m_other->press(keycode);
    }
    m_other->tapKey(XK_Insert);
    for (uint keysym : held)
        m_other->release(m_other->keycode(keysym));
    syncHotkeys();
    // Only the action bound to the logo key with Insert may fire.
    QCOMPARE(m_controls->counts(),
             logoOnly ? Controls::once(HotkeyAction::NudgeLater) : Controls::none());

    // With the modifiers released, Insert is the bare key again.
    m_other->tapKey(XK_Insert);
    QTRY_COMPARE(m_controls->spy(Start).count(), 1);
    syncHotkeys();
    QCOMPARE(m_controls->spy(HotkeyAction::NudgeLater).count(), logoOnly ? 1 : 0);
}

void TestHotkeysX11::modifierHeldBeforeTheFirstControlCounts()
{
    // The back end goes with the last control and starts afresh with the next,
    // while Shift is already down.
    m_controls.reset();
    const xcb_keycode_t shift = m_other->keycode(XK_Shift_L);
    m_other->press(shift);
    m_other->sync();
    m_controls = std::make_unique<Controls>();

    m_other->tapKey(XK_Insert);
    m_other->release(shift);
    syncHotkeys();
    QCOMPARE(m_controls->counts(), Controls::none());

    m_other->tapKey(XK_Insert);
    QTRY_COMPARE(m_controls->spy(Start).count(), 1);
}

void TestHotkeysX11::heldKeyFiresOnce()
{
    // A held key repeats as presses without releases.
    const xcb_keycode_t insert = m_other->keycode(XK_Insert);
    for (int i = 0; i < 3; ++i)
        m_other->press(insert);
    QTRY_COMPARE(m_controls->spy(Start).count(), 1);
    syncHotkeys();
    QCOMPARE(m_controls->counts(), Controls::once(Start));

    // The next physical press counts again.
    m_other->release(insert);
    m_other->tap(insert);
    QTRY_COMPARE(m_controls->spy(Start).count(), 2);
}

void TestHotkeysX11::destroyedControlNoLongerFires()
{
    delete m_controls->control(Reset);
    m_other->tapKey(XK_Home);
    m_other->tapKey(XK_Insert);
    QTRY_COMPARE(m_controls->spy(Start).count(), 1);
    syncHotkeys();
    QCOMPARE(m_controls->counts(), Controls::once(Start));

    // A new control of the key is watched from its construction.
    VBHotKey home(Reset);
    QSignalSpy homeSpy(&home, &VBHotKey::HotkeyPressed);
    m_other->tapKey(XK_Home);
    QTRY_COMPARE(homeSpy.count(), 1);
}

void TestHotkeysX11::handlerMayDestroyEveryControl()
{
    // As when a hotkey's handler unloads the windows: the last control, and
    // with it the back end, goes while the back end is handling the press.
    int fired = 0;
    connect(m_controls->control(Start), &VBHotKey::HotkeyPressed, this, [&] {
        ++fired;
        m_controls.reset();
    });
    m_other->tapKey(XK_Insert);
    m_other->tapKey(XK_Insert);
    QTRY_COMPARE(fired, 1);

    // A new control brings a new back end.
    m_controls = std::make_unique<Controls>();
    m_other->tapKey(XK_Insert);
    QTRY_COMPARE(m_controls->spy(Start).count(), 1);
    QCOMPARE(fired, 1);
}

void TestHotkeysX11::pressesAreIgnoredWhileAMessageBoxIsOpen()
{
    // Insert's handler shows a message box, as Start without a team does.
    FakeMessageBoxes boxes;
    connect(m_controls->control(Start), &VBHotKey::HotkeyPressed, this,
            [] { MsgBox(QStringLiteral("Choose a team first.")); });
    boxes.onShow = [&](const FakeMessageBoxes::Box &) {
        // A box opened from within this one would mean that a press got through.
        if (boxes.boxes.size() > 1)
            return;
        QVERIFY(messageBoxOpen());
        m_other->tapKey(XK_Insert);
        m_other->tapKey(XK_Insert);
        m_other->tapKey(XK_Prior);
        syncHotkeys();
    };

    m_other->tapKey(XK_Insert);
    QTRY_COMPARE(boxes.boxes.size(), 1);
    QCOMPARE(m_controls->counts(), Controls::once(Start));

    // Once the box is closed, the keys act again.
    boxes.onShow = nullptr;
    m_other->tapKey(XK_Insert);
    QTRY_COMPARE(boxes.boxes.size(), 2);
    QCOMPARE(m_controls->spy(Start).count(), 2);
}

void TestHotkeysX11::reboundKeyFiresUnderAGrab_data()
{
    QTest::addColumn<HotkeyAction>("action");
    QTest::addColumn<QString>("chord");
    QTest::addColumn<QList<uint>>("held");
    QTest::addColumn<uint>("key");
    QTest::addColumn<uint>("oldKey"); // the action's original key; 0 for none
    QTest::newRow("Start on Ctrl+F9")
        << Start << "Ctrl+F9" << QList<uint>{XK_Control_L} << uint(XK_F9) << uint(XK_Insert);
    QTest::newRow("Stop on the logo key with S")
        << HotkeyAction::Stop << "Meta+S" << QList<uint>{XK_Super_L} << uint(XK_s)
        << uint(XK_Prior);
    QTest::newRow("the team switch on Alt+Shift+keypad 5")
        << HotkeyAction::SwitchTeam << "Alt+Shift+Num+5" << QList<uint>{XK_Alt_L, XK_Shift_L}
        << uint(XK_KP_5) << uint(XK_KP_Divide);
    QTest::newRow("a nudge on the right Ctrl with Alt and F10")
        << HotkeyAction::NudgeEarlier << "Ctrl+Alt+F10" << QList<uint>{XK_Control_R, XK_Alt_L}
        << uint(XK_F10) << 0u;
}

void TestHotkeysX11::reboundKeyFiresUnderAGrab()
{
    QFETCH(HotkeyAction, action);
    QFETCH(QString, chord);
    QFETCH(QList<uint>, held);
    QFETCH(uint, key);
    QFETCH(uint, oldKey);
    const std::shared_ptr<HotkeyDispatcher> hotkeys = HotkeyDispatcher::acquire();
    HotkeyBindings bindings = hotkeys->bindings();
    QVERIFY(!bindings.bind(action, *chordFromText(chord)));
    hotkeys->setBindings(bindings);
    QVERIFY(m_other->grabKeyboard());

    m_other->chord(held + QList<uint>{key});
    QTRY_COMPARE(m_controls->spy(action).count(), 1);
    syncHotkeys();
    QCOMPARE(m_controls->counts(), Controls::once(action));

    // Exactly those modifiers: one fewer, or one more, is another chord.
    m_other->chord(held.mid(1) + QList<uint>{key});
    const uint more = held.contains(uint(XK_Shift_L)) ? XK_Control_L : XK_Shift_L;
    m_other->chord(held + QList<uint>{more, key});
    // The original key is free again.
    if (oldKey != 0)
        m_other->tapKey(oldKey);
    syncHotkeys();
    QCOMPARE(m_controls->counts(), Controls::once(action));
}

void TestHotkeysX11::pausedOrTakingAKey_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("takingKey");
    QTest::addColumn<bool>("toggleActs"); // whether the key that toggles the pause acts
    QTest::newRow("paused: only the key that resumes acts") << true << false << true;
    QTest::newRow("a window takes a key: none acts") << false << true << false;
}

void TestHotkeysX11::pausedOrTakingAKey()
{
    QFETCH(bool, paused);
    QFETCH(bool, takingKey);
    QFETCH(bool, toggleActs);
    const std::shared_ptr<HotkeyDispatcher> hotkeys = HotkeyDispatcher::acquire();
    HotkeyBindings bindings = hotkeys->bindings();
    QVERIFY(!bindings.bind(HotkeyAction::ToggleHotkeys, chord("Ctrl+F12")));
    hotkeys->setBindings(bindings);
    hotkeys->setPaused(paused);
    hotkeys->setTakingKey(takingKey);

    for (const Key &key : keys)
        m_other->tapKey(key.keysym);
    m_other->chord({XK_Control_L, XK_F12});
    syncHotkeys();
    QCOMPARE(m_controls->counts(),
             toggleActs ? Controls::once(HotkeyAction::ToggleHotkeys) : Controls::none());
    // The commands of the running program follow the same rule.
    hotkeys->activate(Start);
    QCOMPARE(m_controls->spy(Start).count(), 0);

    hotkeys->setPaused(false);
    hotkeys->setTakingKey(false);
    m_other->tapKey(XK_Insert);
    QTRY_COMPARE(m_controls->spy(Start).count(), 1);
}

void TestHotkeysX11::keysThatCannotBeWatched_data()
{
    QTest::addColumn<QString>("chord");
    QTest::addColumn<QString>("reason");
    QTest::newRow("Insert") << "Ins"
                            << "";
    QTest::newRow("with modifiers") << "Meta+Ctrl+Alt+Shift+F9"
                                    << "";
    QTest::newRow("a letter") << "Ctrl+Q"
                              << "";
    QTest::newRow("a punctuation key") << "Alt+`"
                                       << "";
    QTest::newRow("the keypad's Enter") << "Num+Enter"
                                        << "";
    QTest::newRow("a letter on the keypad") << "Num+A"
                                            << "X11 has no such key";
    QTest::newRow("Enter off the keypad") << "Enter"
                                          << "X11 has no such key";
    QTest::newRow("a key the mapping lost") << "Pause"
                                            << "the keyboard has no such key";
}

void TestHotkeysX11::keysThatCannotBeWatched()
{
    QFETCH(QString, chord);
    // Pause leaves the mapping; the back end hears of it.
    MappingChange change(*m_other);
    change.set(m_other->keycode(XK_Pause), XK_F20);
    syncHotkeys();
    QTEST(HotkeyDispatcher::acquire()->whyNotWatchable(*chordFromText(chord)), "reason");
}

void TestHotkeysX11::chordsOnTheirLevels_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("chord");
    QTest::addColumn<QList<uint>>("locks");
    QTest::addColumn<Keys>("typed");         // the chord as the layout types it
    QTest::addColumn<int>("qtModifiers");    // as Qt reports it in the program's windows
    QTest::addColumn<QList<Keys>>("others"); // the bare key, another level: none acts

    const uint altGr = XK_ISO_Level3_Shift;
    const uint shift = XK_Shift_L;
    const int none = Qt::NoModifier;
    const int groupSwitch = Qt::GroupSwitchModifier;
    const QList<uint> noLocks;
    QTest::newRow("us: @ is Shift+2")
        << "us"
        << "@" << noLocks << Keys{shift, XK_2} << int(Qt::ShiftModifier)
        << QList<Keys>{{XK_2}, {altGr, XK_2}, {XK_Control_L, shift, XK_2}};
    QTest::newRow("de: @ is AltGr+Q") << "de"
                                      << "@" << noLocks << Keys{altGr, XK_q} << groupSwitch
                                      << QList<Keys>{{XK_q}, {shift, XK_q}, {shift, XK_2}};
    QTest::newRow("fr: @ is AltGr on the key of à and 0")
        << "fr"
        << "@" << noLocks << Keys{altGr, XK_agrave} << groupSwitch
        << QList<Keys>{{XK_agrave}, {shift, XK_agrave}, {shift, XK_2}};
    QTest::newRow("us: ! is Shift+1")
        << "us"
        << "!" << noLocks << Keys{shift, XK_1} << int(Qt::ShiftModifier)
        << QList<Keys>{{XK_1}, {altGr, XK_1}};
    QTest::newRow("fr: % is Shift on the key of ù")
        << "fr"
        << "%" << noLocks << Keys{shift, XK_ugrave} << int(Qt::ShiftModifier)
        << QList<Keys>{{XK_ugrave}, {altGr, XK_ugrave}};
    QTest::newRow("fr: ! is a key of its own")
        << "fr"
        << "!" << noLocks << Keys{XK_exclam} << none
        << QList<Keys>{{shift, XK_exclam}, {altGr, XK_exclam}};
    QTest::newRow("de: a letter") << "de"
                                  << "Q" << noLocks << Keys{XK_q} << none
                                  << QList<Keys>{{altGr, XK_q}, {XK_Control_L, XK_q}};
    QTest::newRow("de: a letter with CapsLock on")
        << "de"
        << "Q" << QList<uint>{XK_Caps_Lock} << Keys{XK_q} << none
        << QList<Keys>{{altGr, XK_q}, {shift, XK_q}};
    QTest::newRow("fr: a letter where us has A")
        << "fr"
        << "Q" << noLocks << Keys{XK_q} << none << QList<Keys>{{XK_a}, {altGr, XK_q}};
    for (const char *layout : {"us", "de", "fr"}) {
        for (const bool numLock : {false, true}) {
            QTest::addRow("%s: keypad 8, NumLock %s", layout, numLock ? "on" : "off")
                << layout << "Num+8" << (numLock ? QList<uint>{XK_Num_Lock} : noLocks)
                << Keys{XK_KP_8} << int(Qt::KeypadModifier)
                << QList<Keys>{{shift, XK_KP_8}, {XK_8}, {altGr, XK_KP_8}};
        }
    }
}

void TestHotkeysX11::chordsOnTheirLevels()
{
    QFETCH(QString, layout);
    QFETCH(QString, chord);
    QFETCH(QList<uint>, locks);
    QFETCH(Keys, typed);
    QFETCH(int, qtModifiers);
    QFETCH(QList<Keys>, others);
    // The back end runs already: it follows the change.
    QVERIFY(m_other->setLayout(layout));
    const LocksOn locksOn(*m_other, locks);
    rebind(Start, chord);
    syncHotkeys();

    type(typed);
    QTRY_COMPARE(m_controls->spy(Start).count(), 1);
    for (const Keys &keys : others)
        type(keys);
    // Insert is free now.
    m_other->tapKey(XK_Insert);
    syncHotkeys();
    QCOMPARE(m_controls->counts(), Controls::once(Start));

    // The program's own windows see the same key as the hotkey's.
    const std::shared_ptr<HotkeyDispatcher> backend = HotkeyDispatcher::acquire();
    const xcb_keycode_t key = m_other->keycode(typed.last());
    QVERIFY(backend->isWatchedKey(key, Qt::KeyboardModifiers(qtModifiers)));
    QCOMPARE(backend->isWatchedKey(key, Qt::NoModifier),
             (qtModifiers & ~Qt::KeypadModifier) == Qt::NoModifier);
}

void TestHotkeysX11::layoutSwitchWhileRunning()
{
    rebind(Start, QStringLiteral("@"));
    QVERIFY(m_other->setLayout(QStringLiteral("us")));
    syncHotkeys();
    type({XK_Shift_L, XK_2});
    QTRY_COMPARE(m_controls->spy(Start).count(), 1);

    // On a German layout @ is AltGr+Q; Shift+2 types a quote.
    QVERIFY(m_other->setLayout(QStringLiteral("de")));
    syncHotkeys();
    type({XK_Shift_L, XK_2});
    type({XK_q});
    syncHotkeys();
    QCOMPARE(m_controls->spy(Start).count(), 1);
    type({XK_ISO_Level3_Shift, XK_q});
    QTRY_COMPARE(m_controls->spy(Start).count(), 2);

    // And back.
    QVERIFY(m_other->setLayout(QStringLiteral("us")));
    syncHotkeys();
    type({XK_ISO_Level3_Shift, XK_q});
    type({XK_Shift_L, XK_2});
    QTRY_COMPARE(m_controls->spy(Start).count(), 3);
    syncHotkeys();
    QList<int> thrice = Controls::once(Start);
    std::replace(thrice.begin(), thrice.end(), 1, 3);
    QCOMPARE(m_controls->counts(), thrice);
}

void TestHotkeysX11::layoutLockedByAKeyIsFollowed()
{
    rebind(Start, QStringLiteral("@"));
    // Two layouts, and a key that switches to the next, as a toggle key does.
    QVERIFY(m_other->setLayout(QStringLiteral("us,de")));
    MappingChange change(*m_other);
    const xcb_keycode_t nextLayout = m_other->unusedKeycode();
    change.set(nextLayout, XK_ISO_Next_Group);
    syncHotkeys();
    type({XK_Shift_L, XK_2});
    QTRY_COMPARE(m_controls->spy(Start).count(), 1);

    m_other->tap(nextLayout);
    syncHotkeys();
    type({XK_Shift_L, XK_2});
    syncHotkeys();
    QCOMPARE(m_controls->spy(Start).count(), 1);
    type({XK_ISO_Level3_Shift, XK_q});
    QTRY_COMPARE(m_controls->spy(Start).count(), 2);

    m_other->tap(nextLayout);
    syncHotkeys();
    type({XK_ISO_Level3_Shift, XK_q});
    type({XK_Shift_L, XK_2});
    QTRY_COMPARE(m_controls->spy(Start).count(), 3);
    syncHotkeys();
    QCOMPARE(m_controls->spy(Start).count(), 3);
}

void TestHotkeysX11::oneKeyIsOneBinding_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("oneKey");
    QTest::newRow("keypad 8 and keypad Up") << "us"
                                            << "Num+8"
                                            << "Num+Up" << true;
    QTest::newRow("keypad 8 and 8") << "us"
                                    << "Num+8"
                                    << "8" << false;
    QTest::newRow("us: @ and Shift+2") << "us"
                                       << "@"
                                       << "Shift+2" << true;
    QTest::newRow("de: @ and Shift+2") << "de"
                                       << "@"
                                       << "Shift+2" << false;
    QTest::newRow("de: @ and AltGr's key") << "de"
                                           << "@"
                                           << "Q" << false;
    QTest::newRow("a letter and its capital") << "de"
                                              << "Q"
                                              << "Shift+Q" << false;
}

void TestHotkeysX11::oneKeyIsOneBinding()
{
    QFETCH(QString, layout);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, oneKey);
    QVERIFY(m_other->setLayout(layout));
    syncHotkeys();
    QCOMPARE(
        HotkeyDispatcher::acquire()->isSameKey(chord(qPrintable(first)), chord(qPrintable(second))),
        oneKey);

    // Stored so, the second of one key is refused when the settings are read.
    m_controls.reset();
    m_settings.store(
        {{QStringLiteral("nudge-later"), first}, {QStringLiteral("nudge-earlier"), second}},
        HotkeysSection.toString());
    StderrCapture capture;
    const std::shared_ptr<HotkeyDispatcher> backend = HotkeyDispatcher::acquire();
    const QStringList said = capture.lines();
    const QString refusal = QStringLiteral("Vorlent: the hotkey setting nudge-earlier=\"%1\" "
                                           "asks for the key of nudge-later; "
                                           "nudge-earlier has no key")
                                .arg(second);
    QCOMPARE(said.contains(refusal), oneKey);
    QCOMPARE(chordText(backend->bindings().chord(HotkeyAction::NudgeLater)), first);
    QCOMPARE(chordText(backend->bindings().chord(HotkeyAction::NudgeEarlier)),
             oneKey ? QString() : second);
    m_settings.writeFile({});
}

void TestHotkeysX11::mappingChangesAreFollowed()
{
    // Insert moves to a keycode that had no key; its old keycode loses it.
    const xcb_keycode_t oldInsert = m_other->keycode(XK_Insert);
    const xcb_keycode_t newInsert = m_other->unusedKeycode();
    QVERIFY(oldInsert != 0 && newInsert != 0);
    MappingChange change(*m_other);
    change.set(newInsert, XK_Insert);
    change.set(oldInsert, XK_Home);
    QCOMPARE(m_other->keycode(XK_Insert), newInsert);
    syncHotkeys();

    m_other->tap(newInsert);
    QTRY_COMPARE(m_controls->spy(Start).count(), 1);
    m_other->tap(oldInsert);
    QTRY_COMPARE(m_controls->spy(Reset).count(), 1);
    syncHotkeys();
    QCOMPARE(m_controls->counts(), Controls::onceEach({Start, Reset}));
}

void TestHotkeysX11::pressRightAfterAMappingChangeCounts()
{
    // The first press on another keyboard changes the mapping to that
    // keyboard's, so the change comes just before the press, and Insert is
    // already down when the back end hears of the change.
    MappingChange change(*m_other);
    change.set(m_other->unusedKeycode(), XK_F20);
    const xcb_keycode_t insert = m_other->keycode(XK_Insert);
    m_other->press(insert);
    QTRY_COMPARE(m_controls->spy(Start).count(), 1);
    m_other->release(insert);
}

void TestHotkeysX11::brokenConnectionIsLeftQuietly()
{
    // Cut the back end's own connection (as a killed client's) and leave Qt's.
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    QVERIFY(x11 && x11->connection());
    QList<int> sockets = xServerSockets();
    sockets.removeOne(xcb_get_file_descriptor(x11->connection()));
    sockets.removeOne(xcb_get_file_descriptor(m_other->connection()));
    QCOMPARE(sockets.size(), 1);
    QCOMPARE(shutdown(sockets.first(), SHUT_RDWR), 0);

    // No busy loop on the dead socket: the program stays idle. This needs a
    // stretch of time to watch.
    const auto processorBefore = processorTime();
    QTest::qWait(500);
    QCOMPARE_LT(processorTime() - processorBefore, 100);

    m_other->tapKey(XK_Insert);
    syncHotkeys();
    QCOMPARE(m_controls->counts(), Controls::none());

    // Once every control is gone, the next one connects afresh.
    m_controls.reset();
    m_controls = std::make_unique<Controls>();
    m_other->tapKey(XK_Insert);
    QTRY_COMPARE(m_controls->spy(Start).count(), 1);
}

void TestHotkeysX11::withoutHotkeysTheProgramSaysSoOnce_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("ownServer");
    QTest::addColumn<QString>("reason");
    // A display is there, but Qt does not use it.
    QTest::newRow("offscreen platform")
        << "offscreen" << false << "the window system is \"offscreen\", not X11";
    QTest::newRow("X server without XInput 2")
        << "xcb" << true << "the X server does not offer XInput 2";
}

void TestHotkeysX11::withoutHotkeysTheProgramSaysSoOnce()
{
    QFETCH(QString, platform);
    QFETCH(bool, ownServer);
    QFETCH(QString, reason);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // Qt's start-up on X11 leaves a D-Bus allocation behind, which the leak
    // checker of a sanitizer build would report as the probe's failure.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":detect_leaks=0"));
    QProcess server;
    if (ownServer) {
        // Xvfb cannot leave XInput out, but without the generic events that
        // carry them no XInput 2 events exist.
        server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-extension",
                                              "Generic Event Extension"});
        QVERIFY2(server.waitForStarted(), "Xvfb did not start");
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 20000);
        environment.insert(QStringLiteral("DISPLAY"),
                           u':' + QString::fromLatin1(server.readLine()).trimmed());
    }

    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/hotkeyprobe"), {});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);
    const QStringList said = QString::fromLocal8Bit(probe.readAllStandardError())
                                 .split(u'\n')
                                 .filter(QStringLiteral("Vorlent:"));
    QCOMPARE(said, QStringList{"Vorlent: system-wide hotkeys are not available: " + reason});

    if (ownServer) {
        server.terminate();
        QVERIFY(server.waitForFinished());
    }
}

int main(int argc, char *argv[])
{
    // The system-wide hotkeys need the X11 platform and its display.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestHotkeysX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hotkeys_x11.moc"
