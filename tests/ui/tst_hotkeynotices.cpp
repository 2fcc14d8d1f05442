// What the windows say about the system-wide hotkeys: the main window's line
// when they act only in part, and the hotkey information window's list of the
// keys that the desktop bound. Pictures of both go to the render folder.

#include "app/application.h"
#include "platform/hotkeys/hotkeystatus.h"
#include "programfixture.h"
#include "renders.h"
#include "windows/frmhotkeyinfo.h"
#include "windows/frmmain.h"

#include <QLabel>
#include <QStatusBar>
#include <QtTest>

namespace {

// Both windows are checked against this text. The main window's tooltip must carry it unchanged,
// while the hotkey information window must show it with a capital H.
const QString PartNotice = QStringLiteral(
    "hotkeys act only while an X11 window (most games) is in front: there is no desktop "
    "portal. To use them everywhere, bind the commands vorlent --start, --stop, --reset, "
    "--switch-team, --next-map in your desktop's shortcut settings.");

// The expected list keeps this order and shows the key names as given, so Page_Up stays Page_Up.
// The empty key of the last entry is there to reach the "no key" wording.
const QList<DesktopShortcut> BoundKeys{
    {HotkeyAction::Start, QStringLiteral("Insert")},
    {HotkeyAction::Stop, QStringLiteral("Page_Up")},
    {HotkeyAction::Reset, QStringLiteral("Home")},
    {HotkeyAction::SwitchTeam, QStringLiteral("Ctrl+Alt+T")},
    {HotkeyAction::NextMap, QString()},
};

// Null until the window has had a notice to show. Once made, the line stays a child of the window
// and is only hidden when the notice goes, so later checks ask for its visibility.
QStatusBar *noticeLine(frmMain *main)
{
    return main->findChild<QStatusBar *>(QStringLiteral("HotkeyNotice"));
}

} // namespace

class TestHotkeyNotices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    // HotkeyStatus is one instance for the whole process and outlives each fixture. It is cleared
    // before the fixture is built, because a main window takes up a standing notice as it loads,
    // and the first test ends with one set.
    void init()
    {
        HotkeyStatus::instance().setNotice({});
        HotkeyStatus::instance().setDesktop(false, {});
        program = std::make_unique<ProgramFixture>();
    }
    void cleanup() { program.reset(); }

    void mainWindowSaysSoWhileItHolds()
    {
        auto *main = form<frmMain>();
        program->windows.show<frmMain>();
        const QSize designed = main->size();
        QVERIFY(!noticeLine(main));

        HotkeyStatus::instance().setNotice(PartNotice);
        QVERIFY(noticeLine(main));
        QVERIFY(noticeLine(main)->isVisible());
        QCOMPARE(noticeLine(main)->currentMessage(),
                 QStringLiteral("Hotkeys do not work everywhere here: see Show Hotkey Info"));
        QCOMPARE(noticeLine(main)->toolTip(), PartNotice);
        // The window may grow only once events are processed, so this check and the one for the
        // way back wait.
        QTRY_VERIFY(main->height() > designed.height());
        saveRender(main, QStringLiteral("frmMain-hotkey-notice"));

        // The desktop's shortcuts came (back): the line goes, the design returns.
        HotkeyStatus::instance().setNotice({});
        QVERIFY(!noticeLine(main)->isVisible());
        QTRY_COMPARE(main->size(), designed);

        // A main window loaded while the notice stands shows it from the start.
        HotkeyStatus::instance().setNotice(PartNotice);
        program->windows.unload<frmMain>();
        // The old fixture must go first: a plain assignment would build the second while the first
        // still lives.
        program.reset();
        program = std::make_unique<ProgramFixture>();
        auto *loaded = form<frmMain>();
        // isVisibleTo holds even if the window itself has not been shown, when isVisible would be
        // false.
        QVERIFY(noticeLine(loaded)->isVisibleTo(loaded));
    }

    void hotkeyInfoShowsTheDesktopsKeys()
    {
        frmHotkeyInfo::showFile();
        auto *info = form<frmHotkeyInfo>();
        const QSize designed = info->size();
        QVERIFY(!info->lblDesktopKeys->isVisible());

        HotkeyStatus::instance().setDesktop(true, BoundKeys);
        QVERIFY(info->lblDesktopKeys->isVisible());
        QCOMPARE(info->lblDesktopKeys->text(),
                 QStringLiteral("Your desktop's shortcut settings bind:\n"
                                "    Start the countdown: Insert\n"
                                "    Stop the countdown: Page_Up\n"
                                "    Reset the countdown: Home\n"
                                "    Switch your team: Ctrl+Alt+T\n"
                                "    Go to the next map of the rotation: no key"));
        // The whole list is in the window, under the Exit button.
        QVERIFY(info->lblDesktopKeys->geometry().top() >= info->cmdExit->geometry().bottom());
        // The width must not change, so the window has to grow downwards to hold the list.
        QVERIFY(info->rect().contains(info->lblDesktopKeys->geometry()));
        QCOMPARE(info->width(), designed.width());
        saveRender(info, QStringLiteral("frmHotkeyInfo-desktop-keys"));

        // The same label serves both cases: with no desktop shortcuts it shows the notice instead
        // of the keys.
        HotkeyStatus::instance().setDesktop(false, {});
        HotkeyStatus::instance().setNotice(PartNotice);
        QVERIFY(info->lblDesktopKeys->text().startsWith(u"Hotkeys act only while"));
        QVERIFY(info->rect().contains(info->lblDesktopKeys->geometry()));
        saveRender(info, QStringLiteral("frmHotkeyInfo-hotkey-notice"));

        HotkeyStatus::instance().setNotice({});
        QVERIFY(!info->lblDesktopKeys->isVisible());
        // Compared without waiting, so the window must be back at its size when setNotice returns.
        QCOMPARE(info->size(), designed);
    }

private:
    std::unique_ptr<ProgramFixture> program;
};

QTEST_MAIN(TestHotkeyNotices)
#include "tst_hotkeynotices.moc"
