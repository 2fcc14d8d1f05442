// The real program under a window manager (the test command's openbox) and
// on a bare X server of the test's own, for what the desktop does to its
// windows: which window has the keyboard focus, and where a window shown again
// is placed. Another X client drives the desktop as the user's keyboard, mouse
// and window manager do.

#include "mainwindowpath.h"
#include "xdriver.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <X11/keysym.h>
#include <memory>

namespace {

constexpr int DriverTimeoutMs = 10000;

template <class Condition> bool waitUntil(Condition condition)
{
    return QTest::qWaitFor(condition, DriverTimeoutMs);
}

// An X server with no window manager: Xvfb on a display it picks itself.
class BareXServer
{
public:
    BareXServer()
    {
        // It writes the display's number to its standard output once it
        // accepts clients. It does not start over when its last client
        // leaves, which would turn away a program connecting just then.
        m_server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x1024x24",
                                                "-nolisten", "tcp", "-noreset"});
        QByteArray number;
        waitUntil([&] {
            number += m_server.readAllStandardOutput();
            return number.endsWith('\n') || m_server.state() == QProcess::NotRunning;
        });
        if (number.endsWith('\n'))
            m_name = u':' + QString::fromLatin1(number.trimmed());
    }
    ~BareXServer()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(DriverTimeoutMs))
            m_server.kill();
    }

    // ":N", empty when the server did not start.
    const QString &name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

} // namespace

class TestE2eWindowManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QFile::exists(QStringLiteral(VORLENT_EXECUTABLE)));
        display = qEnvironmentVariable("DISPLAY");
    }

    void cleanup()
    {
        if (program && program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished(DriverTimeoutMs);
        }
        program.reset();
        desktop.reset();
        bareServer.reset();
        qputenv("DISPLAY", display.toLocal8Bit());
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
        if (!windowManager) {
            bareServer = std::make_unique<BareXServer>();
            QVERIFY2(!bareServer->name().isEmpty(), "Xvfb did not start");
            qputenv("DISPLAY", bareServer->name().toLocal8Bit());
        }
        connectDesktop();
        // Away from where the splash window will be: on a bare server the
        // keys would otherwise go to the window under the pointer.
        xcb_warp_pointer(desktop->connection(), XCB_NONE, root(), 0, 0, 0, 0, 0, 0);
        desktop->sync();
        launch();

        const xcb_window_t splash = waitForWindow(splashTitle);
        QVERIFY(splash != XCB_NONE);
        QVERIFY2(waitUntil([&] { return focused() == splash; }),
                 "the splash window never had the keyboard focus");
        desktop->tapKey(XK_Return);
        QVERIFY(waitForWindow(chooserTitle) != XCB_NONE);
        QVERIFY(waitUntil([&] { return windows(splashTitle).isEmpty(); }));
    }

    // The window manager places a new window; the user moves the About
    // window; "Ok, done" hides it and "About Vorlent" shows it again where the
    // user left it.
    void aboutComesBackWhereTheUserLeftIt()
    {
        connectDesktop();
        launch();
        const xcb_window_t splash = waitForWindow(splashTitle);
        QVERIFY(splash != XCB_NONE);
        desktop->click(splash, splashStart.x(), splashStart.y());
        const xcb_window_t chooser = waitForWindow(chooserTitle);
        QVERIFY(chooser != XCB_NONE);
        desktop->click(chooser, chooserOk.x(), chooserOk.y());
        const xcb_window_t main = waitForWindow(mainTitle);
        QVERIFY(main != XCB_NONE);

        QVERIFY(waitUntil([&] { return focused() == main; }));
        desktop->tapKey(XK_F12);
        const xcb_window_t about = waitForOther(mainTitle, main);
        QVERIFY(about != XCB_NONE);
        const QRect placed = settledPlace(about);
        // The first opening is the window manager's to place.
        QVERIFY2(!asksForItsPlace(about), "the About window asked for a place of its own");

        // The window system moves it, as it does for the user who drags it.
        const QPoint leftAt = placed.topLeft() + QPoint(-200, 250);
        const uint32_t where[] = {uint32_t(leftAt.x()), uint32_t(leftAt.y())};
        xcb_configure_window(desktop->connection(), about,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, where);
        desktop->sync();
        QRect moved;
        QVERIFY(waitUntil([&] { return (moved = settledPlace(about)) != placed; }));

        QVERIFY(waitUntil([&] { return focused() == about; }));
        desktop->tapKey(XK_Return);
        QVERIFY(waitUntil([&] { return windows(mainTitle) == QList<xcb_window_t>{main}; }));
        QVERIFY(waitUntil([&] { return focused() == main; }));
        desktop->tapKey(XK_F12);
        QCOMPARE(waitForOther(mainTitle, main), about);
        QCOMPARE(settledPlace(about), moved);

        QVERIFY(waitUntil([&] { return focused() == about; }));
        desktop->tapKey(XK_Return);
        QVERIFY(waitUntil([&] { return focused() == main; }));
        desktop->chord({XK_Control_L, XK_z});
        QVERIFY(program->waitForFinished(DriverTimeoutMs));
    }

private:
    void connectDesktop()
    {
        desktop = std::make_unique<XDriver>();
        QVERIFY2(desktop->error().isEmpty(), qPrintable(desktop->error()));
    }

    xcb_window_t root() const
    {
        return xcb_setup_roots_iterator(xcb_get_setup(desktop->connection())).data->root;
    }

    void launch()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath("config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
        program = std::make_unique<QProcess>();
        program->setProcessEnvironment(environment);
        program->start(QStringLiteral(VORLENT_EXECUTABLE), {});
        QVERIFY(program->waitForStarted(DriverTimeoutMs));
    }

    QList<xcb_window_t> windows(const QRegularExpression &title) const
    {
        return desktop->windows(title, program->processId());
    }

    xcb_window_t waitForWindow(const QRegularExpression &title) const
    {
        QList<xcb_window_t> found;
        waitUntil([&] { return !(found = windows(title)).isEmpty(); });
        return found.value(0, XCB_NONE);
    }

    // The visible window of that title other than `known`.
    xcb_window_t waitForOther(const QRegularExpression &title, xcb_window_t known) const
    {
        xcb_window_t other = XCB_NONE;
        waitUntil([&] {
            for (xcb_window_t window : windows(title)) {
                if (window != known)
                    other = window;
            }
            return other != XCB_NONE;
        });
        return other;
    }

    xcb_window_t focused() const
    {
        xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(
            desktop->connection(), xcb_get_input_focus(desktop->connection()), nullptr);
        const xcb_window_t window = reply ? reply->focus : xcb_window_t(XCB_NONE);
        free(reply);
        return window;
    }

    // Where the window is on the screen once it has stood still for a moment:
    // a window manager may place a window in steps.
    QRect settledPlace(xcb_window_t window) const
    {
        const auto place = [&] {
            const std::optional<XDriver::Area> area = desktop->placeOf(window);
            return area ? QRect(area->x, area->y, area->width, area->height) : QRect();
        };
        QRect last = place();
        waitUntil([&] {
            QTest::qWait(200);
            const QRect now = place();
            return std::exchange(last, now) == now;
        });
        return last;
    }

    // Whether the window's WM_NORMAL_HINTS ask for a position: the user's
    // (USPosition) or the program's (PPosition).
    bool asksForItsPlace(xcb_window_t window) const
    {
        constexpr uint32_t USPosition = 1;
        constexpr uint32_t PPosition = 4;
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            desktop->connection(),
            xcb_get_property(desktop->connection(), 0, window, XCB_ATOM_WM_NORMAL_HINTS,
                             XCB_ATOM_WM_SIZE_HINTS, 0, 1),
            nullptr);
        const bool asks = reply && xcb_get_property_value_length(reply) >= 4 &&
                          *static_cast<const uint32_t *>(xcb_get_property_value(reply)) &
                              (USPosition | PPosition);
        free(reply);
        return asks;
    }

    QString display;
    QTemporaryDir folder;
    std::unique_ptr<BareXServer> bareServer;
    std::unique_ptr<XDriver> desktop;
    std::unique_ptr<QProcess> program;
};

QTEST_GUILESS_MAIN(TestE2eWindowManager)
#include "tst_e2e_windowmanager.moc"
