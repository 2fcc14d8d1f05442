// The hotkeys on Windows: the real Raw Input back end, with keys pressed
// through SendInput as a keyboard would press them. Each action's default
// key (its designed virtual-key code) acts; only with exactly the modifiers
// bound; once per press however long it is held; and with NumLock on.

#include "platform/hotkeys/hotkeydispatcher.h"
#include "pressrecorder.h"

#include <QCoreApplication>
#include <QTest>
#include <windows.h>

namespace {

// The keys whose scan codes carry the extended flag (E0).
bool isExtended(WORD vkey)
{
    switch (vkey) {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_DIVIDE:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
        return true;
    default:
        return false;
    }
}

INPUT key(WORD vkey, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vkey;
    input.ki.wScan = WORD(MapVirtualKeyW(vkey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (isExtended(vkey) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

// Steps of a key sequence: "+VK" presses, "-VK" releases (virtual-key codes
// in decimal).
void type(const QStringList &steps)
{
    std::vector<INPUT> inputs;
    for (const QString &step : steps)
        inputs.push_back(key(WORD(step.mid(1).toInt()), step.startsWith(u'-')));
    QCOMPARE(SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)), UINT(inputs.size()));
}

QString press(int vkey)
{
    return QStringLiteral("+%1").arg(vkey);
}
QString release(int vkey)
{
    return QStringLiteral("-%1").arg(vkey);
}

} // namespace

Q_DECLARE_METATYPE(HotkeyAction)
Q_DECLARE_METATYPE(QList<HotkeyAction>)

class TestHotkeysWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QString reason;
        std::unique_ptr<KeyboardHotkeySource> keyboard =
            createKeyboardHotkeySource(HotkeyBindings(), reason);
        QVERIFY2(keyboard, qPrintable(reason));
        backend =
            std::make_shared<HotkeyDispatcher>(std::move(keyboard), nullptr, HotkeyBindings());
        HotkeyDispatcher::install(backend);
        recorder = std::make_unique<PressRecorder>(*backend);
    }
    void cleanup()
    {
        recorder.reset();
        backend.reset();
    }

    // The default bindings are the keys the controls were designed with.
    void designedKeysAct_data()
    {
        QTest::addColumn<int>("vkey");
        QTest::addColumn<HotkeyAction>("action");
        for (const HotkeyActionInfo &info : hotkeyActions()) {
            if (info.vkey)
                QTest::newRow(info.name.data()) << info.vkey << info.action;
        }
    }
    void designedKeysAct()
    {
        QFETCH(int, vkey);
        QFETCH(HotkeyAction, action);
        type({press(vkey), release(vkey)});
        QTRY_COMPARE(recorder->presses, QList{action});
    }

    void rules_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<HotkeyAction>>("expected");
        const QList<HotkeyAction> none;
        const QList<HotkeyAction> start{HotkeyAction::Start};
        QTest::newRow("held: acts once")
            << QStringList{press(VK_INSERT), press(VK_INSERT), press(VK_INSERT), release(VK_INSERT)}
            << start;
        QTest::newRow("pressed twice: acts twice")
            << QStringList{press(VK_INSERT), release(VK_INSERT), press(VK_INSERT),
                           release(VK_INSERT)}
            << QList{HotkeyAction::Start, HotkeyAction::Start};
        QTest::newRow("with Shift: not bound")
            << QStringList{press(VK_LSHIFT), press(VK_INSERT), release(VK_INSERT),
                           release(VK_LSHIFT)}
            << none;
        QTest::newRow("with right Ctrl: not bound")
            << QStringList{press(VK_RCONTROL), press(VK_HOME), release(VK_HOME),
                           release(VK_RCONTROL)}
            << none;
        QTest::newRow("after Shift is released")
            << QStringList{press(VK_LSHIFT), release(VK_LSHIFT), press(VK_INSERT),
                           release(VK_INSERT)}
            << start;
        QTest::newRow("keypad 7 is not Home")
            << QStringList{press(VK_NUMPAD7), release(VK_NUMPAD7)} << none;
        QTest::newRow("other keys: nothing")
            << QStringList{press('A'), release('A'), press(VK_F5), release(VK_F5)} << none;
    }
    void rules()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<HotkeyAction>, expected);
        type(steps);
        // That a key acted nothing shows once a bound key typed after it
        // has acted.
        type({press(VK_PRIOR), release(VK_PRIOR)});
        QTRY_VERIFY(recorder->presses.endsWith(HotkeyAction::Stop));
        recorder->presses.removeLast();
        QCOMPARE(recorder->presses, expected);
    }

    // With NumLock on, Windows reports the keypad's keys by other codes and
    // makes up Shift presses around them: the keys act all the same.
    void numLockNeverMatters()
    {
        const bool wasOn = GetKeyState(VK_NUMLOCK) & 1;
        if (!wasOn)
            type({press(VK_NUMLOCK), release(VK_NUMLOCK)});
        type({press(VK_MULTIPLY), release(VK_MULTIPLY), press(VK_DIVIDE), release(VK_DIVIDE)});
        QTRY_COMPARE(recorder->presses, (QList{HotkeyAction::NextMap, HotkeyAction::SwitchTeam}));
        if (!wasOn)
            type({press(VK_NUMLOCK), release(VK_NUMLOCK)});
    }

    void chordsWithModifiers()
    {
        HotkeyBindings bindings = backend->bindings();
        bindings.bind(HotkeyAction::NudgeLater,
                      {Qt::Key_F7, Qt::ControlModifier | Qt::AltModifier});
        backend->setBindings(bindings);
        type({press(VK_F7), release(VK_F7)});
        type({press(VK_LCONTROL), press(VK_F7), release(VK_F7), release(VK_LCONTROL)});
        type({press(VK_LCONTROL), press(VK_RMENU), press(VK_F7), release(VK_F7), release(VK_RMENU),
              release(VK_LCONTROL)});
        QTRY_COMPARE(recorder->presses, QList{HotkeyAction::NudgeLater});
        QCOMPARE(backend->whyNotWatchable({Qt::Key_F7, {}}), QString());
        QCOMPARE(backend->whyNotWatchable({Qt::Key_F30, {}}),
                 QStringLiteral("the keyboard has no such key"));
    }

    // While paused only the action that turns the hotkeys on acts.
    void pausedOnlyTheToggleActs()
    {
        HotkeyBindings bindings = backend->bindings();
        bindings.bind(HotkeyAction::ToggleHotkeys, {Qt::Key_F8, {}});
        backend->setBindings(bindings);
        backend->setPaused(true);
        type({press(VK_INSERT), release(VK_INSERT), press(VK_F8), release(VK_F8)});
        QTRY_COMPARE(recorder->presses, QList{HotkeyAction::ToggleHotkeys});
    }

private:
    std::shared_ptr<HotkeyDispatcher> backend;
    std::unique_ptr<PressRecorder> recorder;
};

QTEST_GUILESS_MAIN(TestHotkeysWindows)
#include "tst_hotkeys_windows.moc"
