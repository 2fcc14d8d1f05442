// The desktop's global shortcuts through the real xdg-desktop-portal frontend
// on a bus of the test's own, with the tests' GlobalShortcuts back end
// (support/testportal.h): binding, presses, changed keys, a portal that is
// missing, refuses or lacks the interface, one that goes and comes back, one
// that closes the session or is replaced, and one press reported both by the
// keyboard and by the desktop. Beside them, the program's own commands object
// on the same bus answers introspection.

#include "platform/hotkeys/hotkeybackendchoice.h"
#include "platform/hotkeys/hotkeycommands.h"
#include "platform/hotkeys/hotkeydispatcher.h"
#include "platform/hotkeys/hotkeystatus.h"
#include "platform/hotkeys/portalshortcuts.h"
#include "privatebus.h"
#include "programinfo.h"
#include "testportal.h"
#include "windows/vbhotkey.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// How long the portal may take for a step.
constexpr int Patience = 10000;

// The hotkey controls of the program, one per action, as the windows host them.
struct Controls
{
    Controls()
    {
        for (const HotkeyActionInfo &info : hotkeyActions()) {
            auto *control = new VBHotKey(info.action, &owner);
            spies.emplace_back(std::make_unique<QSignalSpy>(control, &VBHotKey::HotkeyPressed));
        }
    }
    QList<int> presses() const
    {
        QList<int> counts;
        for (const auto &spy : spies)
            counts.append(int(spy->count()));
        return counts;
    }

    QObject owner;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

QStringList boundTriggers()
{
    QStringList triggers;
    for (const DesktopShortcut &shortcut : HotkeyStatus::instance().desktopShortcuts())
        triggers.append(hotkeyActionInfo(shortcut.action).name.toString() + u'=' +
                        shortcut.trigger);
    return triggers;
}

bool desktopServes()
{
    return HotkeyStatus::instance().desktopServes();
}

// The keys, as a keyboard source would report them.
class StandInKeyboard final : public KeyboardHotkeySource
{
public:
    void setBindings(const HotkeyBindings &) override {}
    QString whyNotWatchable(const KeyChord &) const override { return {}; }
    std::optional<HotkeyAction> actionOfKey(quint32, Qt::KeyboardModifiers) const override
    {
        return std::nullopt;
    }
    void press(HotkeyAction action) { report(action); }
};

KeyChord chord(const char *text)
{
    return *chordFromText(QString::fromLatin1(text));
}

// A call to an object of this process: its answer needs the event loop.
QDBusMessage callOwnObject(QDBusConnection connection, const QDBusMessage &call)
{
    QDBusPendingCall pending = connection.asyncCall(call);
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 5000))
        return QDBusMessage::createError(QDBusError::Timeout, QStringLiteral("no answer"));
    return pending.reply();
}

// The actions that came unbound ask for no key, and get none.
const QStringList OriginalKeys{"start=Insert",          "stop=Page_Up",         "reset=Home",
                               "switch-team=KP_Divide", "next-map=KP_Multiply", "toggle-hotkeys=",
                               "nudge-later=",          "nudge-earlier=",       "toggle-overlay="};
const QString CreateSession = QStringLiteral(
    "CreateSession start,stop,reset,switch-team,next-map,toggle-hotkeys,nudge-later,"
    "nudge-earlier,toggle-overlay");

} // namespace

class TestHotkeysPortal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() { bus.reset(); }

    void bindsTheOriginalKeysOnce();
    void pressesReachTheirControlOnly_data();
    void pressesReachTheirControlOnly();
    void changedKeysAreShown();
    void givesUpCleanly_data();
    void givesUpCleanly();
    void portalGoesAndComesBack();
    void portalThatComesLaterIsUsed();
    void sessionClosedByTheDesktopIsBoundAgain();
    void replacedPortalIsBoundAgain();
    void preferredKeysAreTheBindings();
    void onePressReportedTwiceActsOnce_data();
    void onePressReportedTwiceActsOnce();
    void commandsObjectIntrospects_data();
    void commandsObjectIntrospects();
    void backEndChoice_data();
    void backEndChoice();

private:
    bool startPortal(const QStringList &backendOptions = {});
    // A press that went through: the test waits until its control fired.
    bool pressAndWait(Controls &controls, int index);

    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<TestPortal> portal;
};

void TestHotkeysPortal::initTestCase()
{
    QVERIFY2(QFile::exists(TestPortal::FrontendProgram), "needs xdg-desktop-portal");
    bus = std::make_unique<PrivateBus>();
    QVERIFY2(bus->error().isEmpty(), qPrintable(bus->error()));
    // The program's own connection goes to the private bus, and its hotkeys
    // come from the portal alone.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toLocal8Bit());
    qputenv("VORLENT_HOTKEYS", "portal");
}

void TestHotkeysPortal::init()
{
    // What an earlier test left said.
    HotkeyStatus::instance().setNotice({});
    HotkeyStatus::instance().setDesktop(false, {});
    portal = std::make_unique<TestPortal>(*bus);
}

void TestHotkeysPortal::cleanup()
{
    if (portal && !QTest::currentTestFailed()) {
        QVERIFY2(!portal->frontendLog().contains(u"CRITICAL"),
                 "the portal frontend took something it did not expect");
    }
    portal.reset();
}

bool TestHotkeysPortal::startPortal(const QStringList &backendOptions)
{
    if (portal->startBackend(backendOptions) && portal->startFrontend())
        return true;
    qWarning("%s", qPrintable(portal->error()));
    return false;
}

bool TestHotkeysPortal::pressAndWait(Controls &controls, int index)
{
    const int before = controls.presses().at(index);
    portal->press(hotkeyActions()[index].name.toString());
    return QTest::qWaitFor([&] { return controls.presses().at(index) > before; }, 5000);
}

void TestHotkeysPortal::bindsTheOriginalKeysOnce()
{
    QVERIFY(startPortal());
    {
        Controls controls;
        QVERIFY(QTest::qWaitFor([] { return desktopServes(); }, Patience));
        QCOMPARE(boundTriggers(), OriginalKeys);
        QCOMPARE(HotkeyStatus::instance().notice(), QString());
        // KDE Plasma 5.27 binds what CreateSession brings: the shortcuts go
        // there too.
        QCOMPARE(
            portal->calls(),
            QStringList({CreateSession, "ListShortcuts",
                         "BindShortcuts start=Insert,stop=Page_Up,reset=Home,"
                         "switch-team=KP_Divide,next-map=KP_Multiply,toggle-hotkeys=,"
                         "nudge-later=,nudge-earlier=,toggle-overlay="}));
    }
    // The last control has gone, and with it the session.
    QVERIFY(QTest::qWaitFor([&] { return portal->calls().endsWith(QStringLiteral("Close")); },
                            Patience));

    // A later run finds its keys bound: the desktop does not ask again.
    Controls again;
    QVERIFY(QTest::qWaitFor([] { return desktopServes(); }, Patience));
    QCOMPARE(portal->calls().mid(4),
             QStringList({CreateSession, "ListShortcuts"}));
    QCOMPARE(boundTriggers(), OriginalKeys);
    QVERIFY(pressAndWait(again, 0));
}

void TestHotkeysPortal::pressesReachTheirControlOnly_data()
{
    QTest::addColumn<int>("index");
    for (int index = 0; index < int(hotkeyActions().size()); ++index)
        QTest::newRow(qPrintable(hotkeyActions()[index].name.toString())) << index;
}

void TestHotkeysPortal::pressesReachTheirControlOnly()
{
    QFETCH(int, index);
    QVERIFY(startPortal());
    Controls controls;
    QVERIFY(QTest::qWaitFor([] { return desktopServes(); }, Patience));

    // Another program's session on the same bus: the frontend sends its
    // presses to everybody (1.16), and they are not ours.
    QDBusConnection other = bus->connection();
    QString sender = other.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString otherSession =
        QStringLiteral("/org/freedesktop/portal/desktop/session/%1/other").arg(sender);
    QDBusMessage create = QDBusMessage::createMethodCall(
        "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.freedesktop.portal.GlobalShortcuts", "CreateSession");
    create << QVariantMap{{"handle_token", "other"}, {"session_handle_token", "other"}};
    QCOMPARE(other.call(create).type(), QDBusMessage::ReplyMessage);
    QVERIFY(QTest::qWaitFor([&] { return portal->calls().count() == 4; }, Patience));
    const QString id = hotkeyActions()[index].name.toString();
    QVERIFY(portal->press(id, otherSession) != 0);

    // Then ours: only its own control fires, once. The press of the other
    // session came first, so it has been handled by then.
    QVERIFY(pressAndWait(controls, index));
    QList<int> expected(controls.spies.size(), 0);
    expected[index] = 1;
    QTest::qWait(100);
    QCOMPARE(controls.presses(), expected);
}

void TestHotkeysPortal::changedKeysAreShown()
{
    QVERIFY(startPortal());
    Controls controls;
    QVERIFY(QTest::qWaitFor([] { return desktopServes(); }, Patience));
    QSignalSpy changed(&HotkeyStatus::instance(), &HotkeyStatus::changed);
    portal->rebind(QStringLiteral("switch-team"), QStringLiteral("Ctrl+Alt+T"));
    QVERIFY(changed.wait(5000));
    QStringList expected = OriginalKeys;
    expected[3] = QStringLiteral("switch-team=Ctrl+Alt+T");
    QCOMPARE(boundTriggers(), expected);
}

void TestHotkeysPortal::givesUpCleanly_data()
{
    QTest::addColumn<bool>("backend");
    QTest::addColumn<bool>("frontend");
    QTest::addColumn<QStringList>("backendOptions");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("calls"); // of the back end, once given up
    QTest::newRow("no portal") << false << false << QStringList() << "there is no desktop portal"
                               << QStringList{"(no answer)"};
    QTest::newRow("no GlobalShortcuts")
        << false << true << QStringList() << "the desktop portal offers no global shortcuts"
        << QStringList{"(no answer)"};
    // The session opened for nothing is closed.
    QTest::newRow("not confirmed")
        << true << true << QStringList{"--refuse"} << "the desktop's shortcuts were not confirmed"
        << QStringList{CreateSession, "ListShortcuts",
                       "BindShortcuts start=Insert,stop=Page_Up,reset=Home,switch-team=KP_Divide,"
                       "next-map=KP_Multiply,toggle-hotkeys=,nudge-later=,nudge-earlier=,"
                       "toggle-overlay=",
                       "Close"};
}

void TestHotkeysPortal::givesUpCleanly()
{
    QFETCH(bool, backend);
    QFETCH(bool, frontend);
    QFETCH(QStringList, backendOptions);
    QFETCH(QString, reason);
    QFETCH(QStringList, calls);
    if (backend)
        QVERIFY2(portal->startBackend(backendOptions), qPrintable(portal->error()));
    if (frontend) {
        QVERIFY2(portal->startFrontend(backend ? TestPortal::Offer::GlobalShortcuts
                                               : TestPortal::Offer::Nothing),
                 qPrintable(portal->error()));
    }
    Controls controls;
    QVERIFY(QTest::qWaitFor([] { return !HotkeyStatus::instance().notice().isEmpty(); }, Patience));
    const QString notice = HotkeyStatus::instance().notice();
    QVERIFY2(notice.contains(reason), qPrintable(notice));
    // It says what the user can do instead.
    QVERIFY2(notice.contains(u"vorlent --start, --stop"), qPrintable(notice));
    QVERIFY(!desktopServes());
    QVERIFY(HotkeyStatus::instance().desktopShortcuts().isEmpty());
    if (backend)
        QVERIFY(portal->press(QStringLiteral("start")) != 0);
    QTest::qWait(200);
    QCOMPARE(controls.presses(), QList<int>(controls.spies.size(), 0));
    QTRY_COMPARE(portal->calls(), calls);
}

void TestHotkeysPortal::portalGoesAndComesBack()
{
    QVERIFY(startPortal());
    Controls controls;
    QVERIFY(QTest::qWaitFor([] { return desktopServes(); }, Patience));
    QVERIFY(pressAndWait(controls, 0));

    portal->stopFrontend();
    QVERIFY(QTest::qWaitFor([] { return !desktopServes(); }, Patience));
    QVERIFY2(HotkeyStatus::instance().notice().contains(u"the desktop's shortcuts stopped"),
             qPrintable(HotkeyStatus::instance().notice()));
    QVERIFY(HotkeyStatus::instance().desktopShortcuts().isEmpty());

    // Back: bound again, without asking, and the keys act again.
    QVERIFY2(portal->startFrontend(), qPrintable(portal->error()));
    QVERIFY(QTest::qWaitFor([] { return desktopServes(); }, Patience));
    QCOMPARE(HotkeyStatus::instance().notice(), QString());
    const QStringList calls = portal->calls();
    QCOMPARE(calls.filter(QStringLiteral("BindShortcuts")).size(), 1);
    QVERIFY(pressAndWait(controls, 1));
    QList<int> expected(hotkeyActions().size(), 0);
    expected[0] = expected[1] = 1;
    QCOMPARE(controls.presses(), expected);
}

void TestHotkeysPortal::portalThatComesLaterIsUsed()
{
    Controls controls;
    QVERIFY(QTest::qWaitFor([] { return !HotkeyStatus::instance().notice().isEmpty(); }, Patience));
    QVERIFY(startPortal());
    QVERIFY(QTest::qWaitFor([] { return desktopServes(); }, Patience));
    QCOMPARE(HotkeyStatus::instance().notice(), QString());
    QVERIFY(pressAndWait(controls, 4));
}

void TestHotkeysPortal::sessionClosedByTheDesktopIsBoundAgain()
{
    QVERIFY(startPortal());
    Controls controls;
    QVERIFY(QTest::qWaitFor([] { return desktopServes(); }, Patience));
    QSignalSpy changed(&HotkeyStatus::instance(), &HotkeyStatus::changed);

    // The desktop ends the session (Session.Closed): the portal is still
    // there, so a new session binds the keys again, without asking.
    portal->closeSessions();
    QVERIFY(QTest::qWaitFor(
        [&] { return portal->calls().filter(QStringLiteral("CreateSession")).size() == 2; },
        Patience));
    QVERIFY(QTest::qWaitFor([] { return desktopServes(); }, Patience));
    QVERIFY(changed.count() >= 2); // stopped serving meanwhile, then served again
    QCOMPARE(portal->calls().mid(3), QStringList({CreateSession, "ListShortcuts"}));
    QCOMPARE(boundTriggers(), OriginalKeys);
    QCOMPARE(HotkeyStatus::instance().notice(), QString());
    QVERIFY(pressAndWait(controls, 0));
    QList<int> expected(hotkeyActions().size(), 0);
    expected[0] = 1;
    QCOMPARE(controls.presses(), expected);
}

void TestHotkeysPortal::replacedPortalIsBoundAgain()
{
    QVERIFY(startPortal());
    Controls controls;
    QVERIFY(QTest::qWaitFor([] { return desktopServes(); }, Patience));

    // xdg-desktop-portal --replace: one owner change from the old portal to
    // the new one, which knows no session of ours.
    const QString before = bus->ownerOf(QStringLiteral("org.freedesktop.portal.Desktop"));
    QVERIFY2(portal->replaceFrontend(), qPrintable(portal->error()));
    QVERIFY(bus->ownerOf(QStringLiteral("org.freedesktop.portal.Desktop")) != before);
    QVERIFY(QTest::qWaitFor(
        [&] { return portal->calls().filter(QStringLiteral("CreateSession")).size() == 2; },
        Patience));
    QVERIFY(QTest::qWaitFor([] { return desktopServes(); }, Patience));
    QCOMPARE(boundTriggers(), OriginalKeys);
    // The presses come through the new portal's session.
    QVERIFY(pressAndWait(controls, 3));
    QList<int> expected(hotkeyActions().size(), 0);
    expected[3] = 1;
    QTest::qWait(100);
    QCOMPARE(controls.presses(), expected);
}

void TestHotkeysPortal::preferredKeysAreTheBindings()
{
    // The user's keys, not the original ones, are what the desktop is asked
    // for; an action without a key asks for none.
    HotkeyBindings bindings;
    QVERIFY(!bindings.bind(HotkeyAction::Start, chord("Ctrl+F9")));
    QVERIFY(!bindings.bind(HotkeyAction::Stop, {}));
    QVERIFY(!bindings.bind(HotkeyAction::ToggleHotkeys, chord("Meta+Alt+Shift+P")));
    QVERIFY(!bindings.bind(HotkeyAction::NudgeLater, chord("Num+8")));
    QVERIFY(!bindings.bind(HotkeyAction::NudgeEarlier, chord("Ctrl+/")));
    QVERIFY(startPortal());
    const auto hotkeys = std::make_shared<HotkeyDispatcher>(
        nullptr, std::make_unique<PortalShortcuts>(bindings, false), bindings);
    HotkeyDispatcher::install(hotkeys);
    Controls controls;
    QVERIFY(QTest::qWaitFor([] { return desktopServes(); }, Patience));
    QCOMPARE(portal->calls().value(2),
             QStringLiteral("BindShortcuts start=CTRL+F9,stop=,reset=Home,switch-team=KP_Divide,"
                            "next-map=KP_Multiply,toggle-hotkeys=ALT+SHIFT+LOGO+p,"
                            "nudge-later=KP_8,nudge-earlier=CTRL+slash,toggle-overlay="));
}

void TestHotkeysPortal::onePressReportedTwiceActsOnce_data()
{
    QTest::addColumn<QString>("reports"); // K the keyboard, D the desktop, W a wait of gapMs
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("presses");
    QTest::newRow("desktop, then the keyboard at once") << "D K"
                                                        << "start" << 0 << 1;
    QTest::newRow("keyboard, then the desktop at once") << "K D"
                                                        << "start" << 0 << 1;
    // However late the second report: the desktop owns what it has a key for.
    QTest::newRow("desktop, then the keyboard 500 ms later") << "D W K"
                                                             << "start" << 500 << 1;
    QTest::newRow("keyboard, then the desktop 500 ms later") << "K W D"
                                                             << "start" << 500 << 1;
    QTest::newRow("two presses, each reported twice") << "K D W D K"
                                                      << "start" << 200 << 2;
    // The desktop bound no key to it: the keyboard's.
    QTest::newRow("an action the desktop has no key for") << "K W K"
                                                          << "nudge-later" << 200 << 2;
}

void TestHotkeysPortal::onePressReportedTwiceActsOnce()
{
    QFETCH(QString, reports);
    QFETCH(QString, action);
    QFETCH(int, gapMs);
    QFETCH(int, presses);
    QVERIFY(startPortal());
    auto keyboard = std::make_unique<StandInKeyboard>();
    StandInKeyboard *keys = keyboard.get();
    const auto hotkeys = std::make_shared<HotkeyDispatcher>(
        std::move(keyboard), std::make_unique<PortalShortcuts>(HotkeyBindings(), true),
        HotkeyBindings());
    HotkeyDispatcher::install(hotkeys);
    Controls controls;
    QVERIFY(QTest::qWaitFor([] { return desktopServes(); }, Patience));
    const int index =
        int(std::find_if(hotkeyActions().begin(), hotkeyActions().end(),
                         [&](const HotkeyActionInfo &info) { return info.name == action; }) -
            hotkeyActions().begin());
    for (const QString &report : reports.split(u' ')) {
        if (report == u"K") {
            keys->press(hotkeyActions()[index].action);
        } else if (report == u"D") {
            // Followed by Reset, which shows when the press has been handled.
            const int resets = controls.presses().at(2);
            portal->press(action);
            portal->press(QStringLiteral("reset"));
            QVERIFY(QTest::qWaitFor([&] { return controls.presses().at(2) > resets; }, 5000));
        } else {
            QTest::qWait(gapMs);
        }
    }
    QCOMPARE(controls.presses().at(index), presses);
}

void TestHotkeysPortal::commandsObjectIntrospects_data()
{
    QTest::addColumn<QString>("interface");
    QTest::newRow("Introspectable named") << "org.freedesktop.DBus.Introspectable";
    // D-Bus lets a caller leave the interface out (dbus-send does).
    QTest::newRow("no interface") << "";
}

void TestHotkeysPortal::commandsObjectIntrospects()
{
    QFETCH(QString, interface);
    HotkeyCommandService commands;
    QCOMPARE(commands.start(), QString());
    const QDBusMessage reply = callOwnObject(
        bus->connection(), QDBusMessage::createMethodCall(QStringLiteral(VORLENT_APP_ID),
                                                          QString::fromLatin1(HotkeyCommandsPath),
                                                          interface, QStringLiteral("Introspect")));
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    const QString xml = reply.arguments().value(0).toString();
    // A whole document: the actions, and the standard interfaces it answers.
    QVERIFY2(xml.startsWith(u"<!DOCTYPE node PUBLIC"), qPrintable(xml));
    QVERIFY2(xml.trimmed().endsWith(u"</node>"), qPrintable(xml));
    QStringList interfaces;
    for (qsizetype at = xml.indexOf(u"<interface name=\""); at >= 0;
         at = xml.indexOf(u"<interface name=\"", at + 1))
        interfaces.append(xml.mid(at + 17, xml.indexOf(u'"', at + 17) - at - 17));
    interfaces.sort();
    QCOMPARE(interfaces,
             QStringList({"org.freedesktop.DBus.Introspectable", "org.freedesktop.DBus.Peer",
                          "org.freedesktop.DBus.Properties", "org.vorlent.Vorlent.Hotkeys"}));
    QVERIFY2(xml.contains(u"<method name=\"SwitchTeam\">"), qPrintable(xml));
    // Each standard interface listed answers.
    for (const auto &[name, member] : {std::pair{"org.freedesktop.DBus.Peer", "Ping"},
                                       std::pair{"org.freedesktop.DBus.Properties", "GetAll"}}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral(VORLENT_APP_ID), QString::fromLatin1(HotkeyCommandsPath),
            QString::fromLatin1(name), QString::fromLatin1(member));
        if (QLatin1String(member) == u"GetAll")
            call << QString::fromLatin1(HotkeyCommandsInterface);
        const QDBusMessage answer = callOwnObject(bus->connection(), call);
        QVERIFY2(answer.type() == QDBusMessage::ReplyMessage, qPrintable(answer.errorMessage()));
    }
}

void TestHotkeysPortal::backEndChoice_data()
{
    QTest::addColumn<QString>("forced");
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<bool>("noted");
    QTest::newRow("X11 session") << "" << false << true << false << false;
    QTest::newRow("Wayland session: both") << "" << true << true << true << false;
    QTest::newRow("x11 on Wayland") << "x11" << true << true << false << false;
    QTest::newRow("portal on X11") << "portal" << false << false << true << false;
    QTest::newRow("none") << "none" << true << false << false << false;
    QTest::newRow("misspelt: automatic, said") << "Portal" << true << true << true << true;
}

void TestHotkeysPortal::backEndChoice()
{
    QFETCH(QString, forced);
    QFETCH(bool, wayland);
    QFETCH(bool, keyboard);
    QFETCH(bool, desktop);
    QFETCH(bool, noted);
    const HotkeySources sources = chooseHotkeySources(forced, wayland);
    QCOMPARE(sources.keyboard, keyboard);
    QCOMPARE(sources.desktop, desktop);
    QCOMPARE(!sources.note.isEmpty(), noted);
}

QTEST_GUILESS_MAIN(TestHotkeysPortal)
#include "tst_hotkeys_portal.moc"
