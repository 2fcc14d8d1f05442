// The five hotkeys of the program's windows on the test command's X server:
// the real windows in their real flow (splash "Start", chooser "Ok"), the real
// hotkey back end, and another X client that has the keyboard focus, or holds
// an active grab of the whole keyboard as full-screen games do, typing the
// keys through XTest. Message boxes and sounds are recorded, so that nothing
// blocks and every announcement can be told apart.
#include "app/application.h"
#include "messagetexts.h"
#include "platform/deadlinetimer.h"
#include "platform/hotkeys/hotkeydispatcher.h"
#include "programfixture.h"
#include "windows/frmmain.h"
#include "windows/frmsplashscreenimg.h"
#include "windowscript.h"
#include "xdriver.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <X11/keysym.h>

namespace {

const QMap<QString, xcb_keysym_t> keysyms{
    {"Insert", XK_Insert},
    {"Prior", XK_Prior},
    {"Home", XK_Home},
    {"KP_Divide", XK_KP_Divide},
    {"KP_Multiply", XK_KP_Multiply},
};

const QString noTeam = MessageTexts::NoTeam;

} // namespace

class TestE2eHotkeys : public QObject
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
        grabbed = false;
        numLockOn = false;
        script = std::make_unique<WindowScript>(program->windows);
        script->define(QStringLiteral("grab"), [this](const QString &) {
            QVERIFY(other->grabKeyboard());
            grabbed = true;
        });
        script->define(QStringLiteral("numlock"), [this](const QString &) {
            other->tapKey(XK_Num_Lock);
            numLockOn = true;
            const uint16_t mask = other->modifierMask(XK_Num_Lock);
            QVERIFY(mask != 0 && (other->keyboardState() & mask));
        });
        for (const QString &key : keysyms.keys()) {
            script->define(key, [this, key](const QString &) { typeKey(key); });
            script->define(QStringLiteral("shift+") + key,
                           [this, key](const QString &) { typeKey(key, Qt::ShiftModifier); });
        }
        script->define(QStringLiteral("hold"),
                       [this](const QString &key) { typeKey(key, {}, Held); });
        script->define(QStringLiteral("repeat"),
                       [this](const QString &key) { typeKey(key, {}, Repeated); });
        // The program opens on the splash window, as it does in main().
        program->windows.show<frmSplashscreenIMG>();
        QVERIFY(!program->windows.hasEnded());
    }

    void cleanup()
    {
        if (numLockOn)
            other->tapKey(XK_Num_Lock);
        script.reset();
        program.reset();
        other.reset();
    }

    // steps      in order (windowscript.h), and these of this test:
    //              grab               the other client grabs the keyboard
    //              numlock            NumLock on
    //              Insert, Prior, Home, KP_Divide, KP_Multiply
    //                                 a key typed while the other client has
    //                                 the focus (or the grab)
    //              shift+K            K typed with Shift held
    //              hold:K             K held down for a second
    //              repeat:K           K pressed three times without release
    // messages   every message box, in order
    // sounds     every announcement
    // main       the main window: "not loaded", or team, countdown, label and
    //            whether it is shown
    // ccheck     the Standard rotation's stored position
    void keys_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("sounds");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("ccheck");

        const QString notLoaded = QStringLiteral("not loaded");
        const QString idle = QStringLiteral("no team, stopped, label \"\", shown");

        QTest::newRow("splash window: no key acts")
            << "Insert Prior Home KP_Divide KP_Multiply" << QStringList{} << QStringList{}
            << notLoaded << "";
        QTest::newRow("chooser: the main window's keys do nothing before it loads")
            << "try Insert Prior Home KP_Divide" << QStringList{} << QStringList{} << notLoaded
            << "";
        QTest::newRow("chooser: the rotation loads the main window hidden, whose keys then act")
            << "try KP_Multiply Insert" << QStringList{noTeam} << QStringList{"Battery.wav"}
            << "no team, stopped, label \"\", hidden"
            << "2";

        QTest::newRow("Insert without a team")
            << "try ok Insert" << QStringList{noTeam} << QStringList{} << idle << "";
        QTest::newRow("Insert with a team")
            << "try ok allies Insert" << QStringList{} << QStringList{}
            << "Allies, running, label \"30\", shown"
            << "";
        QTest::newRow("Page Up stops") << "try ok allies Insert Prior" << QStringList{}
                                       << QStringList{} << "Allies, stopped, label \"30\", shown"
                                       << "";
        QTest::newRow("Home resets") << "try ok allies Insert label:7 Home" << QStringList{}
                                     << QStringList{} << "Allies, running, label \"30\", shown"
                                     << "";
        QTest::newRow("NumLock on") << "numlock try ok allies Insert" << QStringList{}
                                    << QStringList{} << "Allies, running, label \"30\", shown"
                                    << "";
        QTest::newRow("Shift+Insert is left to the other program")
            << "try ok allies shift+Insert" << QStringList{} << QStringList{}
            << "Allies, stopped, label \"30\", shown"
            << "";
        QTest::newRow("a key held for a second acts once")
            << "try ok hold:Insert" << QStringList{noTeam} << QStringList{} << idle << "";
        QTest::newRow("a repeating key acts once")
            << "try ok repeat:Insert" << QStringList{noTeam} << QStringList{} << idle << "";

        QTest::newRow("team key without a team")
            << "try ok KP_Divide" << QStringList{} << QStringList{"AlliesTeam.wav"}
            << "Allies, running, label \"30\", shown"
            << "";
        QTest::newRow("team key with Allies running")
            << "try ok allies Insert KP_Divide" << QStringList{} << QStringList{"AxisTeam.wav"}
            << "Axis, running, label \"25\", shown"
            << "";
        QTest::newRow("team key twice")
            << "try ok KP_Divide KP_Divide" << QStringList{}
            << QStringList{"AlliesTeam.wav", "AxisTeam.wav"} << "Axis, running, label \"25\", shown"
            << "";

        QTest::newRow("rotation key with the chooser hidden by Ok")
            << "try ok KP_Multiply KP_Multiply" << QStringList{}
            << QStringList{"Battery.wav", "Caen.wav"} << idle << "3";
        QTest::newRow("rotation key after the chooser was closed")
            << "try close:frmMapchoose KP_Multiply" << QStringList{} << QStringList{} << idle << "";
        QTest::newRow("rotation key once the chooser is shown again")
            << "try close:frmMapchoose menu:mnuChooseMap KP_Multiply" << QStringList{}
            << QStringList{"Battery.wav"} << idle << "2";

        QTest::newRow("keyboard grabbed: Start, Stop and Reset")
            << "grab try ok allies Insert Prior Home" << QStringList{} << QStringList{}
            << "Allies, stopped, label \"30\", shown"
            << "";
        QTest::newRow("keyboard grabbed: team and rotation keys")
            << "grab try ok KP_Divide KP_Multiply" << QStringList{}
            << QStringList{"AlliesTeam.wav", "Battery.wav"}
            << "Allies, running, label \"30\", shown"
            << "2";
    }

    void keys()
    {
        QFETCH(QString, steps);
        QVERIFY(script->run(steps));
        QTEST(program->messages.texts(), "messages");
        QStringList names;
        for (const QString &path : std::as_const(program->sound.played))
            names.append(QFileInfo(path).fileName());
        QTEST(names, "sounds");
        QTEST(mainState(), "main");
        QTEST(program->settings.onDisk().value(QStringLiteral("ccheck")), "ccheck");
    }

private:
    enum Press
    {
        Tapped,
        Held,     // down for a second
        Repeated, // three presses without release
    };

    // Types the key while the other client has the keyboard, then lets the
    // hotkey back end handle every event the server has sent it.
    void typeKey(const QString &name, Qt::KeyboardModifiers modifiers = {}, Press how = Tapped)
    {
        QVERIFY2(keysyms.contains(name), qPrintable("no such key: " + name));
        const xcb_keycode_t key = other->keycode(keysyms.value(name));
        QVERIFY(key != 0);

        giveTheOtherClientTheFocus();
        if (how == Held) {
            other->press(key);
            QTest::qWait(1000);
            other->release(key);
        } else if (how == Repeated) {
            for (int i = 0; i < 3; ++i)
                other->press(key);
            other->release(key);
        } else if (modifiers & Qt::ShiftModifier) {
            const xcb_keycode_t shift = other->keycode(XK_Shift_L);
            other->press(shift);
            other->tap(key);
            other->release(shift);
        } else {
            other->tap(key);
        }
        other->sync();
        HotkeyDispatcher::acquire()->sync();
        // The key went to the other client, not to a window of the program.
        QVERIFY(grabbed || other->hasFocus());
    }

    // A window of the program that is being shown takes the focus once it is
    // mapped; wait for that, then take it back.
    void giveTheOtherClientTheFocus()
    {
        // Waiting runs the event loop, which may destroy unloaded windows.
        QList<QPointer<QWidget>> windows;
        for (QWidget *window : QApplication::topLevelWidgets())
            windows.append(window);
        for (const QPointer<QWidget> &window : std::as_const(windows)) {
            if (window && window->isVisible())
                QVERIFY(QTest::qWaitForWindowExposed(window));
        }
        if (grabbed)
            return;
        other->takeFocus();
        QVERIFY(other->hasFocus());
    }

    QString mainState() const
    {
        const frmMain *main = program->windows.loadedWindow<frmMain>();
        if (!main)
            return QStringLiteral("not loaded");
        const QString team = main->optAlliesTeam->isChecked() ? QStringLiteral("Allies")
                             : main->optAxisTeam->isChecked() ? QStringLiteral("Axis")
                                                              : QStringLiteral("no team");
        return QStringLiteral("%1, %2, label \"%3\", %4")
            .arg(team,
                 main->SpawnTimer->isEnabled() ? QStringLiteral("running")
                                               : QStringLiteral("stopped"),
                 main->lblShowEnemySpawn->text(),
                 main->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
    }

    std::unique_ptr<ProgramFixture> program;
    std::unique_ptr<XDriver> other;
    std::unique_ptr<WindowScript> script;
    bool grabbed = false;
    bool numLockOn = false;
};

int main(int argc, char *argv[])
{
    // The hotkeys need the X11 platform and its display; the single-instance
    // lock of the splash window goes into a runtime folder of this test.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QApplication app(argc, argv);
    TestE2eHotkeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_hotkeys.moc"
