// The real program's countdown over games, on an X server of this test's own
// with a real window manager (openbox), as on a player's desktop: another
// client, the game, shows a full-screen window and holds the focus and the
// keyboard. The screen itself, read back from the X server, tells what the
// player sees; the game's own window tells where a click went.
//
// Once with no compositing manager (the overlay draws its opaque box) and,
// where xcompmgr is installed, once with one (only the digits show). The
// pictures go to the render folder; docs/overlay.png is one of them
// (see README).

#include "mainwindowpath.h"
#include "renders.h"
#include "temporarysettings.h"
#include "tonecueprogram.h"
#include "xdriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <X11/keysym.h>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};
template <class T> using XcbPointer = std::unique_ptr<T, FreeDeleter>;

constexpr int DriverTimeoutMs = 10000;

// Polls until the condition holds or the time is up, the event loop running.
template <class Condition> bool waitUntil(Condition condition)
{
    return QTest::qWaitFor(condition, DriverTimeoutMs);
}

const QString overlayName = QStringLiteral("^Vorlent - Countdown over games$");

// The game's colour, and the digits' and their outline's, as the screen
// shows them.
const QRgb gameColour = 0xff000000 | XDriver::Background;
const QRgb digitsColour = qRgb(255, 255, 255);
const QRgb outlineColour = qRgb(0, 0, 0);
// The overlay's box where no compositing manager runs.
const QRgb boxColour = qRgb(24, 24, 24);

// An X server of this test's own with openbox, and a compositing manager
// when asked; DISPLAY names it for this process and its children.
class OwnDisplay
{
public:
    ~OwnDisplay()
    {
        stopCompositor();
        for (QProcess *process : {&m_windowManager, &m_server}) {
            process->kill();
            process->waitForFinished(DriverTimeoutMs);
        }
        xcb_disconnect(m_connection);
    }

    // Empty when it runs; otherwise why not.
    QString start()
    {
        m_server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x1024x24",
                                                "-nolisten", "tcp", "-noreset"});
        QString number;
        while (number.isEmpty() && m_server.waitForReadyRead(DriverTimeoutMs))
            number = QString::fromLatin1(m_server.readAllStandardOutput()).trimmed();
        if (number.isEmpty())
            return QStringLiteral("Xvfb did not start");
        qputenv("DISPLAY", ':' + number.toLatin1());
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return QStringLiteral("cannot connect to the test's own X server");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        m_windowManager.setProcessEnvironment(environment);
        m_windowManager.start(QStringLiteral("openbox"), {"--sm-disable"});
        // openbox names itself on the root window once it manages the screen.
        if (!waitUntil([&] { return hasProperty("_NET_SUPPORTING_WM_CHECK"); }))
            return QStringLiteral("openbox did not start");
        return {};
    }

    bool startCompositor()
    {
        m_compositor.start(QStringLiteral("xcompmgr"), {});
        return waitUntil([&] { return compositorRunning(); });
    }

    void stopCompositor()
    {
        if (m_compositor.state() == QProcess::NotRunning)
            return;
        m_compositor.terminate();
        m_compositor.waitForFinished(DriverTimeoutMs);
        waitUntil([&] { return !compositorRunning(); });
    }

    // Whether a client other than this one holds an active grab of the
    // keyboard: then a grab of this one's fails.
    bool keyboardGrabbedByAnother() const
    {
        const XcbPointer<xcb_grab_keyboard_reply_t> reply{
            xcb_grab_keyboard_reply(m_connection,
                                    xcb_grab_keyboard(m_connection, 0, m_root, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr)};
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
            xcb_flush(m_connection);
            return false;
        }
        return reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    }

private:
    xcb_atom_t atom(const char *name) const
    {
        const XcbPointer<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
            nullptr)};
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    bool hasProperty(const char *name) const
    {
        const XcbPointer<xcb_get_property_reply_t> reply{xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_root, atom(name), XCB_ATOM_ANY, 0, 1),
            nullptr)};
        return reply && reply->type != XCB_ATOM_NONE;
    }

    bool compositorRunning() const
    {
        const XcbPointer<xcb_get_selection_owner_reply_t> reply{xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, atom("_NET_WM_CM_S0")), nullptr)};
        return reply && reply->owner != XCB_NONE;
    }

    QTemporaryDir m_config;
    QProcess m_server;
    QProcess m_windowManager;
    QProcess m_compositor;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
};

// The screen as the player sees it.
QImage screenPicture(const XDriver &x, const QRect &area)
{
    const XDriver::Image image =
        x.image(x.root(), {area.x(), area.y(), area.width(), area.height()});
    QImage picture(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x)
            picture.setPixel(x, y, 0xff000000 | image.rgb(x, y));
    }
    return picture;
}

QRect screenArea(const XDriver &x)
{
    const std::optional<XDriver::Area> screen = x.area(x.root());
    return screen ? QRect(0, 0, screen->width, screen->height) : QRect();
}

// Where a top-level window is on the screen.
QRect placeOf(const XDriver &x, xcb_window_t window)
{
    const std::optional<XDriver::Area> place = x.placeOf(window);
    return place ? QRect(place->x, place->y, place->width, place->height) : QRect();
}

// One run of the real program, silent, with the settings folder given,
// driven by another client as the user would.
class Program
{
public:
    Program(XDriver &driver, const QString &config) : m_x(driver)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent"));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(VORLENT_EXECUTABLE), {});
        if (m_process.waitForStarted(DriverTimeoutMs))
            m_pid = m_process.processId();
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(DriverTimeoutMs);
        }
    }

    QList<xcb_window_t> windows(const QString &pattern) const
    {
        return m_x.windows(QRegularExpression(pattern), m_pid);
    }

    // XCB_NONE when it does not come.
    xcb_window_t waitForWindow(const QString &pattern) const
    {
        QList<xcb_window_t> found;
        waitUntil([&] { return !(found = windows(pattern)).isEmpty(); });
        return found.value(0, XCB_NONE);
    }

    bool waitForNoWindow(const QString &pattern) const
    {
        return waitUntil([&] { return windows(pattern).isEmpty(); });
    }

    // "Start" on the splash window, "Ok" in the map chooser: the main window.
    xcb_window_t openMainWindow() const { return ::openMainWindow(m_x, m_pid, DriverTimeoutMs); }

    // Gives the main window the focus and types the keys one after another.
    void type(xcb_window_t main, const QList<xcb_keysym_t> &keys) const
    {
        m_x.focus(main);
        for (xcb_keysym_t key : keys)
            m_x.tapKey(key);
    }

    // Options > "Show countdown over games": the menu opens under the mouse,
    // the keyboard goes past "Default", "Choose a map config" and "Hotkeys...".
    void clickOverlayItem(xcb_window_t main) const
    {
        m_x.focus(main);
        m_x.click(main, 60, 8);
        QTest::qWait(300);
        for (xcb_keysym_t key : {XK_Down, XK_Down, XK_Down, XK_Down, XK_Return})
            m_x.tapKey(key);
    }

    // File > "Exit" by its shortcut: true when the program ended cleanly.
    bool exit(xcb_window_t main)
    {
        m_x.focus(main);
        m_x.chord({XK_Control_L, XK_z});
        return m_process.waitForFinished(DriverTimeoutMs) &&
               m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    XDriver &m_x;
    QTemporaryDir m_runtime;
    QProcess m_process;
    qint64 m_pid = 0;
};

int count(const QImage &picture, QRgb colour)
{
    int found = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        found += int(std::count(line, line + picture.width(), colour));
    }
    return found;
}

// Pictures of one place of the screen in the order they came, each with how
// long it stayed.
struct Stretch
{
    QImage picture;
    qint64 fromMs = 0;
    qint64 toMs = 0;
};

} // namespace

class TestE2eOverlay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QFile::exists(QStringLiteral(VORLENT_EXECUTABLE)));
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            QSKIP("openbox is not installed (scripts/install-deps.sh test installs it)");
        const QString problem = display.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        desktop = std::make_unique<XDriver>();
        QVERIFY2(desktop->error().isEmpty(), qPrintable(desktop->error()));
    }

    void init()
    {
        config = std::make_unique<QTemporaryDir>();
        settingsFile = config->filePath(QStringLiteral("Vorlent/Vorlent.conf"));
    }

    void cleanup() { display.stopCompositor(); }

    // The player counts the Axis wave of 5 s with the overlay on, then the
    // game goes full screen, takes the focus and grabs the keyboard. The
    // overlay stays above it at the chosen corner, its digits change every
    // second and follow the countdown's period, a click at its place reaches
    // the game, and the game keeps the focus and its grab.
    void aboveAFullScreenGame_data()
    {
        QTest::addColumn<bool>("compositor");
        QTest::addColumn<QString>("corner");
        QTest::newRow("no compositing manager") << false << "TopLeft";
        QTest::newRow("compositing manager") << true << "BottomRight";
    }

    void aboveAFullScreenGame()
    {
        QFETCH(bool, compositor);
        QFETCH(QString, corner);
        if (compositor && QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
            QSKIP("xcompmgr is not installed (scripts/install-deps.sh test installs it)");
        if (compositor)
            QVERIFY2(display.startCompositor(), "xcompmgr did not start");
        QVERIFY(writeSettingsFile(config->path(),
                                  "[Overlay]\nShown=1\nCorner=" + corner.toLatin1() +
                                      "\nSize=Large\nDetails=1\n\n[Settings]\nAxisspw=5\n"));

        Program program(*desktop, config->path());
        const xcb_window_t main = program.openMainWindow();
        QVERIFY(main != XCB_NONE);
        // The first control, Allies, has the focus: the space bar chooses
        // the team (the Axis period of 5 s), F1 starts.
        program.type(main, {XK_space, XK_F1});

        XDriver game;
        QVERIFY2(game.error().isEmpty(), qPrintable(game.error()));
        QVERIFY2(game.goFullScreen(), "the window manager did not show the game full screen");
        game.takeFocus();
        QVERIFY(game.grabKeyboard());
        QVERIFY(game.hasFocus());

        const xcb_window_t overlay = program.waitForWindow(overlayName);
        QVERIFY(overlay != XCB_NONE);
        const QRect at = placeOf(*desktop, overlay);
        const QRect screen = screenArea(*desktop);
        QVERIFY(screen.contains(at));
        const bool left = corner.endsWith(u"Left");
        const bool top = corner.startsWith(u"Top");
        QVERIFY2(left ? at.left() < 48 : at.right() > screen.right() - 48, qPrintable(corner));
        QVERIFY2(top ? at.top() < 48 : at.bottom() > screen.bottom() - 48, qPrintable(corner));

        // Shown once it has painted (a busy machine may take a while), then
        // eight seconds of its place, sampled every 100 ms.
        QVERIFY2(waitUntil([&] {
                     const QImage picture = screenPicture(*desktop, at);
                     return count(picture, digitsColour) > 200 &&
                            count(picture, outlineColour) > 200;
                 }),
                 "no digits above the game");
        QList<Stretch> stretches;
        const QRect readme = readmePart(at, corner);
        QVERIFY2(!readme.isEmpty(), "the overlay lies outside the README's corner");
        QList<QImage> moments;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 8000) {
            const QImage picture = screenPicture(*desktop, at);
            QVERIFY2(count(picture, digitsColour) > 200 && count(picture, outlineColour) > 200,
                     "no digits above the game");
            const int game = count(picture, gameColour);
            if (compositor)
                QVERIFY2(game > picture.width() * picture.height() / 4,
                         "the game does not show around the digits");
            else
                QVERIFY2(game == 0, "the opaque box lets the game through");
            if (stretches.isEmpty() || stretches.last().picture != picture)
                stretches.append({picture, clock.elapsed(), clock.elapsed()});
            else if (moments.size() < stretches.size())
                // The README's corner, once the count has settled.
                moments.append(screenPicture(*desktop, readme));
            stretches.last().toMs = clock.elapsed();
            QTest::qWait(100);
        }
        saveScreen(readme, compositor, moments);

        // A new picture every second: 5, 4, 3, 2, 1, and 5 again at the spawn.
        QVERIFY2(stretches.size() >= 7, qPrintable(QString::number(stretches.size())));
        for (qsizetype i = 1; i + 1 < stretches.size(); ++i) {
            const qint64 lasted = stretches[i + 1].fromMs - stretches[i].fromMs;
            QVERIFY2(lasted > 500 && lasted < 1500, qPrintable(QString::number(lasted)));
        }
        for (qsizetype i = 0; i + 5 < stretches.size(); ++i) {
            QVERIFY(stretches[i].picture == stretches[i + 5].picture);
            for (qsizetype j = i + 1; j < i + 5; ++j)
                QVERIFY(stretches[i].picture != stretches[j].picture);
        }

        // A click at the overlay's middle goes to the game; the game keeps
        // the focus and the keyboard, and the overlay stays above it.
        game.takeClicks();
        desktop->click(overlay, at.width() / 2, at.height() / 2);
        QVERIFY(waitUntil([&] { return game.takeClicks() == 1; }));
        QVERIFY(game.hasFocus());
        QVERIFY(display.keyboardGrabbedByAnother());
        QVERIFY(count(screenPicture(*desktop, at), digitsColour) > 200);
    }

    // Off by default; Options > "Show countdown over games" turns it on, and
    // every start follows the stored choice until the item turns it off,
    // which removes it from the screen.
    void turnedOnAndOffAcrossRestarts()
    {
        QRect at;
        {
            Program program(*desktop, config->path());
            const xcb_window_t main = program.openMainWindow();
            QVERIFY(main != XCB_NONE);
            QTest::qWait(1000);
            QVERIFY(program.windows(overlayName).isEmpty());

            program.clickOverlayItem(main);
            const xcb_window_t overlay = program.waitForWindow(overlayName);
            QVERIFY(overlay != XCB_NONE);
            QVERIFY(waitUntil([&] { return shownOnDisk() == u"1"; }));
            at = placeOf(*desktop, overlay);
            QVERIFY(count(screenPicture(*desktop, at), boxColour) > at.width() * at.height() / 2);
            QVERIFY(program.exit(main));
        }
        {
            Program program(*desktop, config->path());
            const xcb_window_t main = program.openMainWindow();
            QVERIFY(main != XCB_NONE);
            const xcb_window_t overlay = program.waitForWindow(overlayName);
            QVERIFY(overlay != XCB_NONE);
            QCOMPARE(placeOf(*desktop, overlay), at);

            program.clickOverlayItem(main);
            QVERIFY(program.waitForNoWindow(overlayName));
            QVERIFY(waitUntil([&] { return shownOnDisk() == u"0"; }));
            QCOMPARE(count(screenPicture(*desktop, at), boxColour), 0);
            QVERIFY(program.exit(main));
        }
        Program program(*desktop, config->path());
        const xcb_window_t main = program.openMainWindow();
        QVERIFY(main != XCB_NONE);
        QTest::qWait(1000);
        QVERIFY(program.windows(overlayName).isEmpty());
        QVERIFY(program.exit(main));
    }

private:
    QString shownOnDisk() const
    {
        return settingsOnDisk(settingsFile, QStringLiteral("Overlay"))
            .value(QStringLiteral("Shown"));
    }

    // The corner of the screen that the README shows; empty when the overlay
    // lies outside it.
    QRect readmePart(const QRect &overlay, const QString &corner) const
    {
        const QRect screen = screenArea(*desktop);
        const QSize size(480, 270);
        const QPoint origin(corner.endsWith(u"Left") ? 0 : screen.width() - size.width(),
                            corner.startsWith(u"Top") ? 0 : screen.height() - size.height());
        const QRect part(origin, size);
        return part.contains(overlay) ? part : QRect();
    }

    // The whole screen, and the corner of it that the README shows, which
    // the committed picture is one of the moments of.
    void saveScreen(const QRect &readme, bool compositor, const QList<QImage> &moments) const
    {
        const QString name = QStringLiteral("overlay-above-full-screen-game-%1")
                                 .arg(compositor ? u"composited" : u"box");
        const QImage whole = screenPicture(*desktop, screenArea(*desktop));
        whole.save(QDir(renderFolder()).filePath(name + QStringLiteral(".png")));
        const QImage shown = whole.copy(readme);
        shown.save(QDir(renderFolder()).filePath(name + QStringLiteral("-corner.png")));
        checkCommittedPicture(name + QStringLiteral("-corner"), shown, moments);
    }

    OwnDisplay display;
    // Drives the program, and looks at the screen, on that display.
    std::unique_ptr<XDriver> desktop;
    std::unique_ptr<QTemporaryDir> config;
    QString settingsFile;
};

QTEST_GUILESS_MAIN(TestE2eOverlay)
#include "tst_e2e_overlay.moc"
