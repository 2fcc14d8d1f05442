// The main window's control of the countdown over games, on the test
// command's X server, where the overlay is available: the Options menu's
// "Show countdown over games", the layout submenu, the hotkey that toggles
// it, and the stored choice that every start follows.

#include "app/application.h"
#include "platform/hotkeys/hotkeydispatcher.h"
#include "programfixture.h"
#include "windows/frmmain.h"
#include "windows/frmoverlay.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

using Values = QMap<QString, QString>;

class TestOverlayMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb", "needs the test command's X server");
        setUpApplication(*qApp);
    }

    void init() { program = std::make_unique<ProgramFixture>(); }
    void cleanup() { program.reset(); }

    // Off by default; the item turns it on and off, and each choice is
    // stored at once.
    void menuItemTurnsItOnAndOff()
    {
        frmMain *main = form<frmMain>();
        QCOMPARE(main->mnuOverlay->text(), QStringLiteral("Show countdown over games"));
        QVERIFY(main->mnuOptions->actions().contains(main->mnuOverlay));
        QVERIFY(main->mnuOverlay->isCheckable() && main->mnuOverlay->isEnabled());
        QVERIFY(!main->mnuOverlay->isChecked());
        QVERIFY(!program->windows.isLoaded(WindowId::Overlay));

        main->mnuOverlay->trigger();
        const frmOverlay *overlay = program->windows.loadedWindow<frmOverlay>();
        QVERIFY(overlay && overlay->isVisible());
        QCOMPARE(overlayOnDisk(), (QMap<QString, QString>{{"Shown", "1"}}));

        main->mnuOverlay->trigger();
        QVERIFY(!main->mnuOverlay->isChecked());
        QVERIFY(!program->windows.isLoaded(WindowId::Overlay));
        QCOMPARE(overlayOnDisk(), (QMap<QString, QString>{{"Shown", "0"}}));
    }

    // While counting the Options menu cannot be opened; its hotkey still
    // toggles it, and the check mark follows.
    void hotkeyTogglesItWhileCounting()
    {
        frmMain *main = form<frmMain>();
        main->optAlliesTeam->click();
        main->cmdStart_Click();
        QVERIFY(!main->optionsMenuEnabled());
        const std::shared_ptr<HotkeyDispatcher> hotkeys = HotkeyDispatcher::acquire();

        hotkeys->activate(HotkeyAction::ToggleOverlay);
        QVERIFY(main->mnuOverlay->isChecked());
        const frmOverlay *overlay = program->windows.loadedWindow<frmOverlay>();
        QVERIFY(overlay && overlay->isVisible() && !overlay->isDimmed());
        QCOMPARE(overlay->count(), QStringLiteral("30"));

        hotkeys->activate(HotkeyAction::ToggleOverlay);
        QVERIFY(!main->mnuOverlay->isChecked());
        QVERIFY(!program->windows.isLoaded(WindowId::Overlay));
        QCOMPARE(overlayOnDisk().value(QStringLiteral("Shown")), QStringLiteral("0"));
    }

    // Every load of the main window (every start of the program) follows the
    // stored choice, and the submenu shows the stored layout; what cannot be
    // read counts as the default.
    void storedChoiceAtLoad_data()
    {
        QTest::addColumn<Values>("stored");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("corner"); // the checked item
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("details");

        QTest::newRow("nothing stored") << Values{} << false << "mnuOverlayTopRight"
                                        << "mnuOverlayMedium" << false;
        QTest::newRow("on, bottom left, large, with details")
            << Values{{"Shown", "1"}, {"Corner", "BottomLeft"}, {"Size", "Large"}, {"Details", "1"}}
            << true << "mnuOverlayBottomLeft"
            << "mnuOverlayLarge" << true;
        QTest::newRow("off, top middle, small")
            << Values{{"Shown", "0"}, {"Corner", "Top"}, {"Size", "Small"}} << false
            << "mnuOverlayTop"
            << "mnuOverlaySmall" << false;
        QTest::newRow("garbage") << Values{{"Shown", "on"},
                                           {"Corner", "Centre"},
                                           {"Size", "9"},
                                           {"Details", "-1"}}
                                 << false << "mnuOverlayTopRight"
                                 << "mnuOverlayMedium" << false;
    }

    void storedChoiceAtLoad()
    {
        QFETCH(Values, stored);
        program->settings.store(stored, QStringLiteral("Overlay"));
        frmMain *main = form<frmMain>();

        QTEST(main->mnuOverlay->isChecked(), "shown");
        QTEST(program->windows.isLoaded(WindowId::Overlay), "shown");
        QTEST(main->mnuOverlayCorners->checkedAction()->objectName(), "corner");
        QTEST(main->mnuOverlaySizes->checkedAction()->objectName(), "size");
        QTEST(main->mnuOverlayDetails->isChecked(), "details");
        // Loading writes nothing: bad texts stay until the user chooses.
        QCOMPARE(overlayOnDisk(), stored);
    }

    // A choice in the layout submenu is stored and moves the overlay at once.
    void layoutChoicesApplyAtOnce()
    {
        frmMain *main = form<frmMain>();
        main->mnuOverlay->trigger();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const auto overlay = [this] { return program->windows.loadedWindow<frmOverlay>(); };
        QVERIFY(overlay()->geometry().right() > screen.center().x());
        const QSize medium = overlay()->size();

        main->mnuOverlayBottomLeft->trigger();
        QVERIFY(overlay()->isVisible());
        QVERIFY(overlay()->geometry().left() < screen.center().x());
        QVERIFY(overlay()->geometry().top() > screen.center().y());

        main->mnuOverlayLarge->trigger();
        QVERIFY(overlay()->width() > medium.width() && overlay()->height() > medium.height());

        main->optAxisTeam->click();
        main->mnuOverlayDetails->trigger();
        QCOMPARE(overlay()->detailsLine(), QStringLiteral("Allies spawn"));

        QCOMPARE(
            overlayOnDisk(),
            (QMap<QString, QString>{
                {"Shown", "1"}, {"Corner", "BottomLeft"}, {"Size", "Large"}, {"Details", "1"}}));
        QVERIFY(!main->mnuOverlayTopRight->isChecked() && main->mnuOverlayBottomLeft->isChecked());
    }

    // The exit routine takes the overlay with the other windows; its choice
    // stays stored for the next start.
    void exitKeepsTheChoice()
    {
        form<frmMain>()->mnuOverlay->trigger();
        form<frmMain>()->UnloadAllAndEnd();
        QVERIFY(program->windows.hasEnded());
        QVERIFY(!program->windows.isLoaded(WindowId::Overlay));
        QCOMPARE(overlayOnDisk().value(QStringLiteral("Shown")), QStringLiteral("1"));
    }

private:
    QMap<QString, QString> overlayOnDisk() const
    {
        return program->settings.onDisk(QStringLiteral("Overlay"));
    }

    std::unique_ptr<ProgramFixture> program;
};

QTEST_MAIN(TestOverlayMenu)
#include "tst_overlaymenu.moc"
