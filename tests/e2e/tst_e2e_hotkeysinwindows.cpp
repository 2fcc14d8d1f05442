// Keys typed into the program's own windows on the test command's X server,
// through XTest, with the real hotkey back end. A key bound as a hotkey acts
// only as the hotkey, as it does while another program has the focus: it
// never reaches the focused control. Other keys, and a hotkey's key with a
// modifier (Shift+Insert pastes), type as ever.
#include "app/application.h"
#include "platform/deadlinetimer.h"
#include "platform/hotkeys/hotkeydispatcher.h"
#include "programfixture.h"
#include "windows/frmhotkeys.h"
#include "windows/frmmain.h"
#include "windows/vbhotkey.h"
#include "xdriver.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QtTest>
#include <X11/keysym.h>

namespace {

const QMap<QString, xcb_keysym_t> keysyms{
    {"2", XK_2}, {"5", XK_5}, {"Home", XK_Home}, {"Insert", XK_Insert}, {"KP_Divide", XK_KP_Divide},
};

// Notes every key press that reaches the application, before any other
// filter of the application sees it.
class KeyPressSpy : public QObject
{
public:
    QList<quint32> keycodes;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keycodes.append(static_cast<QKeyEvent *>(event)->nativeScanCode());
        return false;
    }
};

} // namespace

class TestE2eHotkeysInWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        setUpApplication(*qApp);
    }

    void init()
    {
        program = std::make_unique<ProgramFixture>();
        other = std::make_unique<XDriver>();
        QVERIFY2(other->error().isEmpty(), qPrintable(other->error()));
        // A real message box is modal and runs the event loop while it is
        // open, where the back end hears of the keys; hotkeys are ignored then.
        program->messages.onShow = [](const FakeMessageBoxes::Box &) {
            HotkeyDispatcher::acquire()->sync();
        };
        main = form<frmMain>();
        program->windows.show<frmMain>();
        QVERIFY(QTest::qWaitForWindowActive(main));
        main->txtNewSpawnTime->setFocus();
        qApp->installEventFilter(&spy);
    }

    void cleanup()
    {
        qApp->removeEventFilter(&spy);
        spy.keycodes.clear();
        program.reset();
        other.reset();
    }

    // steps, typed with the focus in the spawn time box:
    //   clipboard:T   T is put on the clipboard
    //   K             the key K is typed
    //   shift+K       K is typed with Shift held
    // box            the spawn time box's text afterwards
    // state          the team and the countdown
    void keysInTheSpawnTimeBox_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("sounds");
        QTest::addColumn<QString>("state");

        QTest::newRow("keypad divide switches the team and types nothing")
            << "5 KP_Divide"
            << "30" << QStringList{"AlliesTeam.wav"} << "Allies, running";
        QTest::newRow("Home resets and leaves the cursor where it was")
            << "2 Home 5"
            << "25" << QStringList{} << "no team, stopped";
        QTest::newRow("Shift+Insert pastes and starts nothing")
            << "clipboard:7 2 shift+Insert"
            << "27" << QStringList{} << "no team, stopped";
    }

    void keysInTheSpawnTimeBox()
    {
        QFETCH(QString, steps);
        for (const QString &step : steps.split(u' ')) {
            if (step.startsWith(u"clipboard:")) {
                QGuiApplication::clipboard()->setText(step.section(u':', 1));
                continue;
            }
            const QString name = step.section(u'+', -1);
            QVERIFY2(keysyms.contains(name), qPrintable("unknown step " + step));
            const xcb_keycode_t key = other->keycode(keysyms.value(name));
            QVERIFY(key != 0);
            if (step.startsWith(u"shift+"))
                other->chord({XK_Shift_L, keysyms.value(name)});
            else
                other->tap(key);
            other->sync();
            // The window gets the key first, then the back end: the order in
            // which a key typed into a box could open a message box before
            // its hotkey came.
            QVERIFY2(windowSystemDelivers(key), qPrintable("no key press for " + step));
            HotkeyDispatcher::acquire()->sync();
        }

        QCOMPARE(program->messages.texts(), QStringList{});
        QTEST(main->txtNewSpawnTime->text(), "box");
        QStringList names;
        for (const QString &path : std::as_const(program->sound.played))
            names.append(QFileInfo(path).fileName());
        QTEST(names, "sounds");
        const QString team = main->optAlliesTeam->isChecked() ? QStringLiteral("Allies")
                             : main->optAxisTeam->isChecked() ? QStringLiteral("Axis")
                                                              : QStringLiteral("no team");
        QTEST(team + (main->SpawnTimer->isEnabled() ? QStringLiteral(", running")
                                                    : QStringLiteral(", stopped")),
              "state");
    }

    // On a German layout @ is AltGr+Q. The Hotkeys window takes that press as
    // "@", AltGr being the level's modifier rather than the chord's; from then
    // on AltGr+Q acts in the program's windows too, and a plain Q types.
    void symbolOnAltGrTakenAndActing()
    {
        QVERIFY(other->setLayout(QStringLiteral("de")));
        QSignalSpy starts(main->VBHotKeyStart, &VBHotKey::HotkeyPressed);
        program->windows.show<frmHotkeys>();
        auto *hotkeys = form<frmHotkeys>();
        QVERIFY(QTest::qWaitForWindowActive(hotkeys));
        hotkeys->changeButton(HotkeyAction::Start)->click();
        other->chord({XK_ISO_Level3_Shift, XK_q});
        QTRY_COMPARE(hotkeys->keyLabel(HotkeyAction::Start)->text(), QStringLiteral("@"));
        HotkeyDispatcher::acquire()->sync();
        QCOMPARE(starts.count(), 0);
        program->windows.unload<frmHotkeys>();
        QVERIFY(QTest::qWaitForWindowActive(main));
        main->txtNewSpawnTime->setFocus();

        const QString numbersOnly = QStringLiteral("Please, only use numbers from 1 to 99");
        const xcb_keycode_t q = other->keycode(XK_q);
        // The presses that the Hotkeys window took.
        spy.keycodes.clear();
        other->tap(q);
        other->sync();
        QVERIFY(windowSystemDelivers(q));
        HotkeyDispatcher::acquire()->sync();
        QCOMPARE(starts.count(), 0);
        QVERIFY(program->messages.texts().contains(numbersOnly));

        const qsizetype before = program->messages.texts().size();
        other->chord({XK_ISO_Level3_Shift, XK_q});
        other->sync();
        QVERIFY(windowSystemDelivers(q));
        HotkeyDispatcher::acquire()->sync();
        QCOMPARE(starts.count(), 1);
        QVERIFY(!program->messages.texts().mid(before).contains(numbersOnly));
    }

    // A key taken in the Hotkeys window is that window's: the press that
    // binds it does not also act, even when the back end hears of the press
    // only after the window has bound the key. The next press acts.
    void keyTakenInTheHotkeysWindowDoesNotActInTheSamePress()
    {
        QSignalSpy starts(main->VBHotKeyStart, &VBHotKey::HotkeyPressed);
        program->windows.show<frmHotkeys>();
        auto *window = form<frmHotkeys>();
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->changeButton(HotkeyAction::Start)->click();
        QCOMPARE(window->takingKeyFor(), HotkeyAction::Start);
        QTRY_COMPARE(QApplication::focusWidget(), window->changeButton(HotkeyAction::Start));

        const xcb_keycode_t f9 = other->keycode(XK_F9);
        QVERIFY(f9 != 0);
        other->tap(f9);
        other->sync();
        // The window takes the key first; the back end hears of the press later.
        QVERIFY(windowSystemDelivers(f9));
        QCOMPARE(window->takingKeyFor(), std::nullopt);
        QCOMPARE(window->keyLabel(HotkeyAction::Start)->text(), QStringLiteral("F9"));
        HotkeyDispatcher::acquire()->sync();
        QCoreApplication::processEvents();
        QCOMPARE(starts.count(), 0);

        other->tap(f9);
        other->sync();
        HotkeyDispatcher::acquire()->sync();
        QTRY_COMPARE(starts.count(), 1);
    }

private:
    // Runs the event loop without the back end's socket until the key's press
    // has reached the application.
    bool windowSystemDelivers(xcb_keycode_t key)
    {
        QElapsedTimer clock;
        clock.start();
        while (!spy.keycodes.contains(key)) {
            if (clock.elapsed() > 5000)
                return false;
            QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
            QTest::qSleep(5);
        }
        spy.keycodes.clear();
        return true;
    }

    std::unique_ptr<ProgramFixture> program;
    std::unique_ptr<XDriver> other;
    frmMain *main = nullptr;
    KeyPressSpy spy;
};

int main(int argc, char *argv[])
{
    // Real keys need the X11 platform and its display. Qt's own event loop,
    // rather than GLib's, can hold the back end's socket back while the
    // window's events go on (ExcludeSocketNotifiers).
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    TestE2eHotkeysInWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_hotkeysinwindows.moc"
