// Hotkey controls where there are no system-wide hotkeys: here the offscreen
// platform, which may still find an X display in DISPLAY and must not use it.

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

QTEST_MAIN(TestHotkeysUnavailable)
#include "tst_hotkeys_unavailable.moc"
