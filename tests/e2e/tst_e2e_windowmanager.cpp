// The real program on X servers of the test's own, bare and under a window
// manager (openbox), for what the desktop does to its windows: which window
// has the keyboard focus, and where a window shown again is placed. The
// desktop is driven with xdotool, the way the user's keyboard, mouse and
// window manager drive it.

#include "privatedisplay.h"
#include "xdotool.h"

#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

const QString splashName = QStringLiteral("^Starting  Vorlent - please wait\\.\\.\\.$");
const QString chooserName = QStringLiteral("^Vorlent - Choose map$");
// The main window and the About window share their title.
const QString mainName = QStringLiteral("^Vorlent - made by Kestrum$");

const QPoint splashStart(408, 280);
const QPoint chooserOk(392, 138);

// Where the window is now: its client area on the screen.
QRect geometry(const QString &window)
{
    QMap<QString, int> values;
    for (const QString &line : xdotool({"getwindowgeometry", "--shell", window}).split(u'\n')) {
        const QStringList parts = line.split(u'=');
        if (parts.size() == 2)
            values.insert(parts[0], parts[1].toInt());
    }
    return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

// The geometry once it has stood still for a moment: a window manager may
// place a window in steps.
QRect settledGeometry(const QString &window)
{
    QRect last = geometry(window);
    waitUntil([&] {
        QTest::qWait(200);
        const QRect now = geometry(window);
        return std::exchange(last, now) == now;
    });
    return last;
}

void click(const QString &window, QPoint at)
{
    xdotool({"mousemove", "--window", window, QString::number(at.x()), QString::number(at.y()),
             "click", "1"});
}

} // namespace

class TestE2eWindowManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(QFile::exists(QStringLiteral(VORLENT_EXECUTABLE))); }

    void cleanup()
    {
        if (program && program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished(DriverTimeoutMs);
        }
        program.reset();
        display.reset();
    }

    void splashTakesTheFocusForEnter_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("bare X server") << false;
        QTest::newRow("openbox") << true;
    }

    // A fresh start: without anyone giving it the focus, the splash window
    // has it once it appears, and Enter presses "Start".
    void splashTakesTheFocusForEnter()
    {
        QFETCH(bool, windowManager);
        startDisplay(windowManager);
        // Away from where the splash window will be: on a bare server the
        // keys would otherwise go to the window under the pointer.
        xdotool({"mousemove", "0", "0"});
        launch();

        const QString splash = waitForWindow(splashName);
        QVERIFY(!splash.isEmpty());
        QVERIFY2(waitUntil([&] { return xdotool({"getwindowfocus"}) == splash; }),
                 "the splash window never had the keyboard focus");
        xdotool({"key", "Return"});
        QVERIFY(!waitForWindow(chooserName).isEmpty());
        QVERIFY(waitUntil([&] { return windows(splashName).isEmpty(); }));
    }

    // The window manager places a new window; the user moves the About
    // window; "Ok, done" hides it and "About Vorlent" shows it again where the
    // user left it.
    void aboutComesBackWhereTheUserLeftIt()
    {
        startDisplay(true);
        launch();
        const QString splash = waitForWindow(splashName);
        QVERIFY(!splash.isEmpty());
        click(splash, splashStart);
        const QString chooser = waitForWindow(chooserName);
        QVERIFY(!chooser.isEmpty());
        click(chooser, chooserOk);
        const QString main = waitForWindow(mainName);
        QVERIFY(!main.isEmpty());

        xdotool({"windowactivate", "--sync", main, "key", "F12"});
        const QString about = waitForOther(mainName, main);
        QVERIFY(!about.isEmpty());
        const QRect placed = settledGeometry(about);
        // The first opening is the window manager's to place.
        QVERIFY2(!normalHints(about).contains(u"specified location"),
                 qPrintable(normalHints(about)));

        const QPoint leftAt = placed.topLeft() + QPoint(-200, 250);
        xdotool({"windowmove", about, QString::number(leftAt.x()), QString::number(leftAt.y())});
        QRect moved;
        QVERIFY(waitUntil([&] { return (moved = settledGeometry(about)) != placed; }));

        xdotool({"windowactivate", "--sync", about, "key", "Return"});
        QVERIFY(waitUntil([&] { return windows(mainName) == QStringList{main}; }));
        xdotool({"windowactivate", "--sync", main, "key", "F12"});
        QCOMPARE(waitForOther(mainName, main), about);
        QCOMPARE(settledGeometry(about), moved);

        xdotool({"windowactivate", "--sync", main, "key", "ctrl+z"});
        QVERIFY(program->waitForFinished(DriverTimeoutMs));
    }

private:
    void startDisplay(bool windowManager)
    {
        display =
            std::make_unique<PrivateDisplay>(windowManager ? PrivateDisplay::WindowManager::Openbox
                                                           : PrivateDisplay::WindowManager::None);
        QVERIFY2(display->problem().isEmpty(), qPrintable(display->problem()));
        // xdotool, run from here, drives that display.
        qputenv("DISPLAY", display->name().toLocal8Bit());
    }

    void launch()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("DISPLAY"), display->name());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath("config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
        program = std::make_unique<QProcess>();
        program->setProcessEnvironment(environment);
        program->start(QStringLiteral(VORLENT_EXECUTABLE), {});
        QVERIFY(program->waitForStarted(DriverTimeoutMs));
    }

    QStringList windows(const QString &pattern) const
    {
        return xdotool({"search", "--all", "--onlyvisible", "--pid",
                        QString::number(program->processId()), "--name", pattern})
            .split(u'\n', Qt::SkipEmptyParts);
    }

    QString waitForWindow(const QString &pattern) const
    {
        QStringList found;
        waitUntil([&] { return !(found = windows(pattern)).isEmpty(); });
        return found.value(0);
    }

    // The visible window of that name other than `known`.
    QString waitForOther(const QString &pattern, const QString &known) const
    {
        QString other;
        waitUntil([&] {
            for (const QString &window : windows(pattern)) {
                if (window != known)
                    other = window;
            }
            return !other.isEmpty();
        });
        return other;
    }

    // The window's WM_NORMAL_HINTS as xprop shows them: a position that the
    // program asked for shows as "user specified location" or "program
    // specified location".
    QString normalHints(const QString &window) const
    {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {"-id", window, "WM_NORMAL_HINTS"});
        xprop.waitForFinished(DriverTimeoutMs);
        return QString::fromLocal8Bit(xprop.readAllStandardOutput());
    }

    QTemporaryDir folder;
    std::unique_ptr<PrivateDisplay> display;
    std::unique_ptr<QProcess> program;
};

QTEST_GUILESS_MAIN(TestE2eWindowManager)
#include "tst_e2e_windowmanager.moc"
