// The main window's menu shortcuts run their items whatever control has the
// focus. The spawn time box has keys of its own (Ctrl+Z is its Undo); a key
// that is a menu shortcut goes to the menu and leaves the box as it was.
#include "app/application.h"
#include "countdown/countdown.h"
#include "platform/deadlinetimer.h"
#include "programfixture.h"
#include "windows/frmmain.h"

#include <QSignalSpy>
#include <QtTest>

class TestShortcuts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void init() { program = std::make_unique<ProgramFixture>(); }

    void cleanup() { program.reset(); }

    // The user has chosen Allies (the box shows the Axis default, 30) and
    // typed 5 over its last digit, so the box has an undo history and the
    // focus. The countdown shows 7 and is stopped.
    //   item     the menu item whose shortcut is pressed
    //   effect   what its action leaves: countdown running or stopped, the
    //            countdown label, and the window shown or the program's end
    void shortcutWithTheFocusInTheSpawnTimeBox_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("effect");

        QTest::newRow("F1 Start") << "mnuStart" << QKeySequence(Qt::Key_F1) << "running, 35";
        QTest::newRow("F2 Stop") << "mnuStop" << QKeySequence(Qt::Key_F2) << "stopped, 7";
        QTest::newRow("F4 Reset") << "mnuReset" << QKeySequence(Qt::Key_F4) << "stopped, 35";
        QTest::newRow("Ctrl+Z Exit") << "mnuExit" << QKeySequence(Qt::CTRL | Qt::Key_Z) << "ended";
        QTest::newRow("F6 Default")
            << "mnuDefault" << QKeySequence(Qt::Key_F6) << "stopped, 7, frmOptionsmenu shown";
        QTest::newRow("F8 Choose a map config")
            << "mnuChooseMap" << QKeySequence(Qt::Key_F8) << "stopped, 7, frmMapchoose shown";
        QTest::newRow("F9 How to use")
            << "mnuHowToUse" << QKeySequence(Qt::Key_F9) << "stopped, 7, frmHowToUse shown";
        QTest::newRow("F11 Hotkey information")
            << "mnuHotkey" << QKeySequence(Qt::Key_F11) << "stopped, 7, frmHotkeyInfo shown";
        QTest::newRow("F12 About Vorlent")
            << "mnuAboutVorlent" << QKeySequence(Qt::Key_F12) << "stopped, 7, frmAbout shown";
    }

    void shortcutWithTheFocusInTheSpawnTimeBox()
    {
        QFETCH(QString, item);
        QFETCH(QKeySequence, key);
        frmMain *main = form<frmMain>();
        auto *action = main->findChild<QAction *>(item);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), key);

        program->windows.show<frmMain>();
        QVERIFY(QTest::qWaitForWindowActive(main));
        main->optAlliesTeam->click();
        main->txtNewSpawnTime->setFocus();
        QTest::keyClick(main->txtNewSpawnTime, Qt::Key_End);
        QTest::keyClick(main->txtNewSpawnTime, Qt::Key_Backspace);
        QTest::keyClicks(main->txtNewSpawnTime, QStringLiteral("5"));
        QCOMPARE(main->txtNewSpawnTime->text(), QStringLiteral("35"));
        QVERIFY(main->txtNewSpawnTime->isUndoAvailable());
        main->countdown()->setCount(QStringLiteral("7"));
        QCOMPARE(QApplication::focusWidget(), main->txtNewSpawnTime);

        QSignalSpy triggered(action, &QAction::triggered);
        QTest::keySequence(main->txtNewSpawnTime, key);

        QCOMPARE(triggered.size(), 1);
        QCOMPARE(main->txtNewSpawnTime->text(), QStringLiteral("35"));
        QCOMPARE(program->messages.texts(), QStringList{});
        QTEST(effect(main), "effect");
    }

private:
    QString effect(frmMain *main) const
    {
        if (program->windows.hasEnded())
            return QStringLiteral("ended");
        QStringList seen{main->SpawnTimer->isEnabled() ? QStringLiteral("running")
                                                       : QStringLiteral("stopped"),
                         main->lblShowEnemySpawn->text()};
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window != main && window->isVisible())
                seen.append(window->objectName() + QStringLiteral(" shown"));
        }
        return seen.join(QStringLiteral(", "));
    }

    std::unique_ptr<ProgramFixture> program;
};

QTEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
