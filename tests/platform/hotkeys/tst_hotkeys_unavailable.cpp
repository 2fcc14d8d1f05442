// Hotkey controls where there are no system-wide hotkeys: here the offscreen
// platform, which may still find an X display in DISPLAY and must not use it.

#include "countdown/countdown.h"
#include "countdownfakes.h"
#include "platform/hotkeys/hotkeybackend.h"
#include "windows/vbhotkey.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Sends standard error to a file for its lifetime.
class StderrCapture
{
public:
    StderrCapture()
    {
        if (!m_file.open())
            return;
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }

    QStringList lines()
    {
        restore();
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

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
        for (int vkey : {45, 33, 36, 111, 106}) {
            auto *control = new VBHotKey(vkey, false, &window);
            spies.push_back(std::make_unique<QSignalSpy>(control, &VBHotKey::HotkeyPressed));
            QCOMPARE(control->property("vkey").toInt(), vkey);
            QCOMPARE(control->property("winkey").toBool(), false);
        }
        QCoreApplication::processEvents();
    }
    // Every control has gone; the next one starts the back end afresh.
    QWidget window;
    const auto *logoInsert = new VBHotKey(45, true, &window);
    QCOMPARE(logoInsert->winkey(), true);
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
    VBHotKey start(45, false);
    VBHotKey stop(33, false);
    connect(&start, &VBHotKey::HotkeyPressed, &countdown, &Countdown::start);
    connect(&stop, &VBHotKey::HotkeyPressed, &countdown, &Countdown::stop);
    countdown.setTeam(Team::Allies);
    countdown.setSpawnTime(QStringLiteral("6"));

    HotkeyBackend::acquire()->deliver(45, false);
    QVERIFY(countdown.isRunning());
    for (int second = 0; second < 6; ++second)
        timer.fire();
    QCOMPARE(cues.played,
             (QList<Cue>{Cue::Klaxon, Cue::Ding, Cue::Ding, Cue::Ding, Cue::BigExplosion}));
    HotkeyBackend::acquire()->deliver(33, false);
    QVERIFY(!countdown.isRunning());
    QCOMPARE(stops, QList<StopReason>{StopReason::Asked});
}

QTEST_MAIN(TestHotkeysUnavailable)
#include "tst_hotkeys_unavailable.moc"
