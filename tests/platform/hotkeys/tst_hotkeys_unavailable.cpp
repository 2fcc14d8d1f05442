// Hotkey controls where there are no system-wide hotkeys: here the offscreen
// platform, which may still find an X display in DISPLAY and must not use it.

#include "countdown/countdown.h"
#include "countdownfakes.h"
#include "platform/hotkeys/hotkeydispatcher.h"
#include "platform/hotkeys/hotkeystatus.h"
#include "stderrcapture.h"
#include "windows/vbhotkey.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <memory>

class TestHotkeysUnavailable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlsWorkAndSaySoOnce();
    void pressRunsTheCountdownToItsCue();
};

void TestHotkeysUnavailable::controlsWorkAndSaySoOnce()
{
    StderrCapture capture;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    {
        QWidget window;
        for (const HotkeyActionInfo &info : hotkeyActions()) {
            auto *control = new VBHotKey(info.action, &window);
            spies.push_back(std::make_unique<QSignalSpy>(control, &VBHotKey::HotkeyPressed));
            QCOMPARE(control->property("vkey").toInt(), info.vkey);
            QCOMPARE(control->property("winkey").toBool(), false);
        }
        QCoreApplication::processEvents();
        QVERIFY(!HotkeyStatus::instance().keyboardServes());
    }
    // Every control has gone; the next one starts the back end afresh.
    QWidget window;
    new VBHotKey(HotkeyAction::Start, &window);
    QCoreApplication::processEvents();

    const QStringList lines = capture.lines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(
                 QStringLiteral("Vorlent: system-wide hotkeys are not available: ")),
             qPrintable(lines.first()));
    for (const auto &spy : spies)
        QCOMPARE(spy->count(), 0);

    // The windows' design sets the properties; nobody may change them later.
    const QMetaObject &meta = VBHotKey::staticMetaObject;
    for (const char *name : {"vkey", "winkey"}) {
        const QMetaProperty property = meta.property(meta.indexOfProperty(name));
        QVERIFY(property.isValid());
        QVERIFY(!property.isWritable());
    }
}

// The whole way from a press that the back end delivers (as the commands of the
// running program do) to a cue, with no window: the control's press runs
// Start as the main window's handler does, and the ticks choose the cues.
void TestHotkeysUnavailable::pressRunsTheCountdownToItsCue()
{
    FakeTickTimer timer;
    RecordingCues cues;
    Countdown countdown(timer, cues);
    countdown.setOptions({{1, 1, 1, 1, 1}, QStringLiteral("25"), QStringLiteral("30")});
    QList<StopReason> stops;
    connect(&countdown, &Countdown::stopped, this, [&](StopReason reason) { stops << reason; });
    VBHotKey start(HotkeyAction::Start);
    VBHotKey stop(HotkeyAction::Stop);
    connect(&start, &VBHotKey::HotkeyPressed, &countdown, &Countdown::start);
    connect(&stop, &VBHotKey::HotkeyPressed, &countdown, &Countdown::stop);
    countdown.setTeam(Team::Allies);
    countdown.setSpawnTime(QStringLiteral("6"));

    HotkeyDispatcher::acquire()->activate(HotkeyAction::Start);
    QVERIFY(countdown.isRunning());
    for (int second = 0; second < 6; ++second)
        timer.fire();
    QCOMPARE(cues.played,
             (QList<Cue>{Cue::Klaxon, Cue::Ding, Cue::Ding, Cue::Ding, Cue::BigExplosion}));
    HotkeyDispatcher::acquire()->activate(HotkeyAction::Stop);
    QVERIFY(!countdown.isRunning());
    QCOMPARE(stops, QList<StopReason>{StopReason::Asked});
}

QTEST_MAIN(TestHotkeysUnavailable)
#include "tst_hotkeys_unavailable.moc"
