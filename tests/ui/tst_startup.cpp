#include "app/application.h"
#include "fakeinstanceguard.h"
#include "messagetexts.h"
#include "platform/deadlinetimer.h"
#include "platform/lockfileguard.h"
#include "platform/programend.h"
#include "platform/sound/mdlplayanduse.h"
#include "programfixture.h"
#include "renders.h"
#include "windows/frmabout.h"
#include "windows/frmhotkeyinfo.h"
#include "windows/frmhowtouse.h"
#include "windows/frmmain.h"
#include "windows/frmmapchoose.h"
#include "windows/frmoptionsmenu.h"
#include "windows/frmsplashscreenimg.h"
#include "windowscript.h"

#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// Writes hide events of the program's windows into a log, in order: a window
// that is unloaded is hidden at once.
class HideLog : public QObject
{
public:
    QStringList hidden;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && static_cast<QWidget *>(watched)->isWindow())
            hidden.append(QString::fromLatin1(watched->metaObject()->className()));
        return false;
    }
};

// The windows that exist now, whether loaded or already unloaded and waiting
// to be destroyed: a window that was ever loaded in this test is among them.
QStringList windowsMade()
{
    QStringList names;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (dynamic_cast<Form *>(widget))
            names.append(QString::fromLatin1(widget->metaObject()->className()));
    }
    names.sort();
    return names;
}

QStringList visibleWindows()
{
    QStringList names;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (dynamic_cast<Form *>(widget) && widget->isVisible())
            names.append(QString::fromLatin1(widget->metaObject()->className()));
    }
    names.sort();
    return names;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void init()
    {
        program = std::make_unique<ProgramFixture>();
        // A stored default differs from the options window's empty boxes, so
        // loading that window writes at once: a load shows as a write.
        program->settings.store({{QStringLiteral("Alliesspw"), QStringLiteral("20")}});
        guard = new FakeInstanceGuard;
        script = std::make_unique<WindowScript>(program->windows);
    }

    void cleanup()
    {
        script.reset();
        program.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete guard;
    }

    // The program starts as main() starts it: the splash window is loaded,
    // which asks the guard, and then shown.
    void splashWindowDesign()
    {
        auto *splash = start();
        QCOMPARE(guard->asked, 1);
        QVERIFY(splash->isVisible());
        // The form's design values are tested by tst_designvalues; these the
        // window sets itself.
        QCOMPARE(splash->windowType(), Qt::SplashScreen);
        QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(splash->geometry().center(), splash->screen()->geometry().center());
        QCOMPARE(splash->Image1->pixmap().size(), QSize(419, 300));
        // The buttons lie over the picture and are drawn above it.
        QVERIFY(splash->childAt(408, 280) == splash->cmdTry);

        QVERIFY(QTest::qWaitForWindowActive(splash));
        QCOMPARE(QApplication::focusWidget(), splash->cmdTry);
        QTest::keyClick(splash->cmdTry, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), splash->cmdExit);
        QVERIFY(!saveRender(splash, QStringLiteral("frmSplashscreenIMG")).isEmpty());
    }

    // "Start" shows the chooser and removes the splash window; "Ok" or closing
    // the chooser shows the main window.
    void startThroughChooserToMainWindow_data()
    {
        QTest::addColumn<bool>("closeChooser");
        QTest::newRow("Ok") << false;
        QTest::newRow("closing the chooser") << true;
    }

    void startThroughChooserToMainWindow()
    {
        QFETCH(bool, closeChooser);
        QVERIFY(script->run(QStringLiteral("try")));
        QCOMPARE(loadedWindows(), QStringList{"frmMapchoose"});
        QCOMPARE(visibleWindows(), QStringList{"frmMapchoose"});
        QVERIFY(!program->windows.hasEnded());

        QVERIFY(script->run(closeChooser ? QStringLiteral("close:frmMapchoose")
                                         : QStringLiteral("ok")));
        QCOMPARE(visibleWindows(), QStringList{"frmMain"});
        const QStringList loaded =
            closeChooser ? QStringList{"frmMain"} : QStringList{"frmMapchoose", "frmMain"};
        QCOMPARE(loadedWindows(), loaded);
        QVERIFY(!program->windows.hasEnded());
        // Only the splash window asked, once.
        QCOMPARE(guard->asked, 1);
        QVERIFY(program->messages.boxes.isEmpty());
    }

    void exitOnSplashLoadsNothingElse()
    {
        QVERIFY(script->run(QStringLiteral("splash click:cmdExit")));
        QVERIFY(program->windows.hasEnded());
        QVERIFY(programHasEnded());
        QCOMPARE(windowsMade(), QStringList{"frmSplashscreenIMG"});
        QCOMPARE(visibleWindows(), QStringList{});
        QVERIFY(program->settings.writes.isEmpty());
        QCOMPARE(program->settings.onDisk(), (QMap<QString, QString>{{"Alliesspw", "20"}}));
    }

    void closingTheSplashWindowEnds()
    {
        QVERIFY(script->run(QStringLiteral("splash close:frmSplashscreenIMG")));
        QVERIFY(program->windows.hasEnded());
        QCOMPARE(windowsMade(), QStringList{"frmSplashscreenIMG"});
    }

    void secondInstanceIsRefused()
    {
        guard->running = true;
        QStringList whileOpen;
        program->messages.onShow = [&](const FakeMessageBoxes::Box &) {
            whileOpen = visibleWindows();
        };
        QVERIFY(script->run(QStringLiteral("splash")));

        QCOMPARE(program->messages.boxes,
                 (QList<FakeMessageBoxes::Box>{{MessageTexts::AlreadyRunning, MsgBoxStyle::Critical,
                                                MessageTexts::AlreadyRunningTitle}}));
        QCOMPARE(whileOpen, QStringList{});
        QVERIFY(program->windows.hasEnded());
        QCOMPARE(windowsMade(), QStringList{"frmSplashscreenIMG"});
        QCOMPARE(visibleWindows(), QStringList{});
        QVERIFY(program->settings.writes.isEmpty());
    }

    // The exit routine from a running program, by File > "Exit" (Ctrl+Z) or
    // by closing the main window, with other windows open or not. The steps
    // (windowscript.h) open windows from the main window by their shortcuts
    // (F6 options, F8 chooser, F9 how to use, F12 About) and its "Show Hotkey
    // Info" button; "splash" loads and shows the splash window again (only a
    // test can).
    void exitRoutine_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("closeMain");
        QTest::addColumn<QStringList>("hideOrder");

        QTest::newRow("File > Exit with the chooser hidden after Ok")
            << "try ok" << false << QStringList{"frmMain"};
        QTest::newRow("Ctrl+Z with the viewers open")
            << "try ok F9 click:cmdShowHKI" << false
            << QStringList{"frmHowToUse", "frmHotkeyInfo", "frmMain"};
        QTest::newRow("closing the main window with options, About and both viewers open")
            << "try ok F6 F12 F9 click:cmdShowHKI" << true
            << QStringList{"frmAbout", "frmHowToUse", "frmOptionsmenu", "frmHotkeyInfo", "frmMain"};
        QTest::newRow("every window open, in the exit order")
            << "try ok F8 F6 F12 F9 click:cmdShowHKI splash" << false
            << QStringList{"frmAbout",      "frmHowToUse",  "frmOptionsmenu", "frmSplashscreenIMG",
                           "frmHotkeyInfo", "frmMapchoose", "frmMain"};
    }

    void exitRoutine()
    {
        QFETCH(QString, steps);
        QFETCH(bool, closeMain);
        QVERIFY(script->run(steps));
        auto *main = program->windows.loadedWindow<frmMain>();
        QVERIFY(main && main->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QStringList made = windowsMade();
        const auto writesBefore = program->settings.writes.size();

        HideLog log;
        for (QWidget *widget : QApplication::topLevelWidgets())
            widget->installEventFilter(&log);
        QVERIFY(
            script->run(closeMain ? QStringLiteral("close:frmMain") : QStringLiteral("Ctrl+Z")));

        QVERIFY(program->windows.hasEnded());
        QVERIFY(programHasEnded());
        QTEST(log.hidden, "hideOrder");
        QCOMPARE(visibleWindows(), QStringList{});
        QCOMPARE(loadedWindows(), QStringList{});
        // No window was loaded during the exit, so no load handler ran.
        QCOMPARE(windowsMade(), made);
        QCOMPARE(program->settings.writes.size(), writesBefore);
        QVERIFY(program->messages.boxes.isEmpty());
    }

    // Once the program has ended, nothing runs: the countdown that was running
    // ticks no more, no sound plays, no setting is written, and a reference to
    // a window loads nothing.
    void nothingRunsAfterTheEnd()
    {
        QVERIFY(script->run(QStringLiteral("try ok F6 axis set:11 start tick")));
        auto *main = program->windows.loadedWindow<frmMain>();
        QCOMPARE(program->sound.played.size(), 1); // the warning at 10
        const auto writesBefore = program->settings.writes.size();

        main->mnuExit->trigger();

        script->clock().advance(5000ms);
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("10"));
        PlayWav(QStringLiteral("/nowhere/Warning.wav"));
        QCOMPARE(program->sound.played.size(), 1);
        form<frmOptionsmenu>()->txtAlliesSpawndef->setText(QStringLiteral("42"));
        form<frmOptionsmenu>()->Saveoptions_Click();
        QCOMPARE(program->settings.writes.size(), writesBefore);
        program->windows.show<frmAbout>();
        form<frmMain>()->cmdShowHKI->click();
        QCOMPARE(visibleWindows(), QStringList{});
        QCOMPARE(loadedWindows(), QStringList{});
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(visibleWindows(), QStringList{});
    }

    // The real guard: one holder per lock file. The kernel releases the lock
    // with its holder (here the guard's open file; for the program, the
    // process), so an instance that is gone never keeps a new one out, and
    // whatever such an instance left in the file does not matter.
    void lockFileGuard_data()
    {
        QTest::addColumn<QString>("leftBehind");
        QTest::newRow("no lock file yet") << QString();
        QTest::newRow("a lock file left behind, with other content") << "file";
        QTest::newRow("a pipe in the lock file's place") << "pipe";
    }

    void lockFileGuard()
    {
        QFETCH(QString, leftBehind);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("vorlent.lock"));
        if (leftBehind == u"file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArrayLiteral("12345\n\xff\0garbage"));
        } else if (leftBehind == u"pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        auto first = std::make_unique<LockFileGuard>(path);
        QVERIFY(!first->anotherInstanceRunning());
        QVERIFY(!first->anotherInstanceRunning()); // it holds the lock itself
        {
            LockFileGuard second(path);
            QVERIFY(second.anotherInstanceRunning());
        }
        first.reset();
        LockFileGuard third(path);
        QVERIFY(!third.anotherInstanceRunning());
    }

    // Without a lock the program starts, and says so once.
    //   {folder}  a temporary folder
    void lockFileGuardWithoutALock_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("no runtime folder") << QString();
        QTest::newRow("a folder that cannot exist") << "/dev/null/vorlent.lock";
        QTest::newRow("the lock file's place taken by a folder") << "{folder}";
    }

    void lockFileGuardWithoutALock()
    {
        QFETCH(QString, path);
        QTemporaryDir folder;
        LockFileGuard guard(path.replace(QStringLiteral("{folder}"), folder.path()));
        const QRegularExpression warning(QStringLiteral("^Vorlent: no single-instance lock"));
        QTest::ignoreMessage(QtWarningMsg, warning);
        QVERIFY(!guard.anotherInstanceRunning());
        QTest::failOnWarning(warning);
        QVERIFY(!guard.anotherInstanceRunning());
    }

    void lockLivesInTheRuntimeFolder()
    {
        QTemporaryDir runtime;
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const QString path = instanceLockPath();
        qputenv("XDG_RUNTIME_DIR", saved);
        QCOMPARE(path, runtime.filePath(QStringLiteral("vorlent.lock")));
    }

private:
    frmSplashscreenIMG *start()
    {
        program->windows.show<frmSplashscreenIMG>();
        return program->windows.loadedWindow<frmSplashscreenIMG>();
    }

    // The program's windows that are loaded now, in the exit order.
    QStringList loadedWindows() const
    {
        return loadedOf<frmAbout, frmHowToUse, frmOptionsmenu, frmSplashscreenIMG, frmHotkeyInfo,
                        frmMapchoose, frmMain>();
    }

    template <class... W> QStringList loadedOf() const
    {
        QStringList names;
        ((program->windows.isLoaded<W>()
              ? names.append(QString::fromLatin1(W::staticMetaObject.className()))
              : void()),
         ...);
        return names;
    }

    FakeInstanceGuard *guard = nullptr;
    std::unique_ptr<ProgramFixture> program;
    std::unique_ptr<WindowScript> script;
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
