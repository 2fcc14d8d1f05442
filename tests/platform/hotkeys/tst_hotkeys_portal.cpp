// The desktop's global shortcuts through the real xdg-desktop-portal frontend
// on a bus of the test's own, with the tests' GlobalShortcuts back end
// (support/testportal.h): binding, presses, changed keys, a portal that is
// missing, refuses or lacks the interface, and one that goes and comes back.

#include "platform/hotkeys/hotkeybackend.h"
#include "platform/hotkeys/hotkeybackendchoice.h"
#include "platform/hotkeys/hotkeystatus.h"
#include "privatebus.h"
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
    const std::shared_ptr<HotkeyBackend> backend = HotkeyBackend::existing();
    return backend && backend->desktopChoosesKeys();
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
    void onePressReportedTwiceActsOnce_data();
    void onePressReportedTwiceActsOnce();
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
    HotkeyStatus::instance().setDesktopShortcuts({});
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
    QTest::newRow("no portal") << false << false << QStringList() << "there is no desktop portal";
    QTest::newRow("no GlobalShortcuts")
        << false << true << QStringList() << "the desktop portal offers no global shortcuts";
    QTest::newRow("not confirmed")
        << true << true << QStringList{"--refuse"} << "the desktop's shortcuts were not confirmed";
}

void TestHotkeysPortal::givesUpCleanly()
{
    QFETCH(bool, backend);
    QFETCH(bool, frontend);
    QFETCH(QStringList, backendOptions);
    QFETCH(QString, reason);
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

void TestHotkeysPortal::onePressReportedTwiceActsOnce_data()
{
    QTest::addColumn<bool>("keyboardFirst");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("presses");
    QTest::newRow("desktop, then the keyboard at once") << false << 0 << 1;
    QTest::newRow("keyboard, then the desktop at once") << true << 0 << 1;
    QTest::newRow("two presses apart") << true << int(HotkeyBackend::EchoMs + 100) << 2;
}

void TestHotkeysPortal::onePressReportedTwiceActsOnce()
{
    QFETCH(bool, keyboardFirst);
    QFETCH(int, gapMs);
    QFETCH(int, presses);
    QVERIFY(startPortal());
    Controls controls;
    QVERIFY(QTest::qWaitFor([] { return desktopServes(); }, Patience));
    const std::shared_ptr<HotkeyBackend> backend = HotkeyBackend::existing();
    const auto keyboardPress = [&] {
        backend->deliverKeyPress(HotkeyAction::Start);
    };
    const auto desktopPress = [&] {
        // Followed by Reset, which shows when the Start press has been handled.
        const int resets = controls.presses().at(2);
        portal->press(QStringLiteral("start"));
        portal->press(QStringLiteral("reset"));
        return QTest::qWaitFor([&] { return controls.presses().at(2) > resets; }, 5000);
    };
    if (keyboardFirst) {
        keyboardPress();
        QTest::qWait(gapMs);
        QVERIFY(desktopPress());
    } else {
        QVERIFY(desktopPress());
        QTest::qWait(gapMs);
        keyboardPress();
    }
    QCOMPARE(controls.presses().at(0), presses);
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
