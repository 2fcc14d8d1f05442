// Hotkey controls where there are no system-wide hotkeys: here the offscreen
// platform, which may still find an X display in DISPLAY and must not use it.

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

QTEST_MAIN(TestHotkeysUnavailable)
#include "tst_hotkeys_unavailable.moc"
