/*
 * Drives a window registry with two small test windows and checks when a window loads, shows,
 * hides, unloads and is destroyed. A window loads the first time `form<T>()` refers to it, and its
 * load and unload handlers write to a log that the tests compare with the expected order. The test
 * object owns that log, and the handlers reach it through a file-level pointer, so `init()` has to
 * set the pointer before a window loads. Unloading the last window ends the program, so tests that
 * unload WindowA and then look at the registry first load WindowB.
 */
#include "platform/programend.h"
#include "windows/windowregistry.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Counts the handler runs of every test window, across instances.
struct HandlerLog
{
    QStringList calls;
    // Optional steps that a test runs from inside a handler; each runs once and is then cleared.
    std::function<void()> onLoad;
    std::function<void()> onUnload;
};
// Set only between `init()` and `cleanup()`. The handlers dereference it unchecked, so no window
// may load or unload outside a test.
HandlerLog *handlerLog = nullptr;

// A window with a design value, a timer and handlers that the test can steer.
template <int N> class TestWindow : public QWidget, public Form
{
public:
    TestWindow()
    {
        edit->setText(QStringLiteral("design"));
        timer->setInterval(10);
    }
    QLineEdit *edit = new QLineEdit(this);
    QTimer *timer = new QTimer(this);

protected:
    void formLoad() override
    {
        handlerLog->calls.append(QStringLiteral("load %1").arg(N));
        // The hook is emptied before it runs, so a load that it triggers cannot run it again.
        if (handlerLog->onLoad)
            std::exchange(handlerLog->onLoad, nullptr)();
    }
    void formUnload() override
    {
        handlerLog->calls.append(QStringLiteral("unload %1").arg(N));
        if (handlerLog->onUnload)
            std::exchange(handlerLog->onUnload, nullptr)();
    }
};

// Distinct meta-objects, so the registry tells the windows apart.
class WindowA : public TestWindow<1>
{
    Q_OBJECT
};
class WindowB : public TestWindow<2>
{
    Q_OBJECT
};

// Destroys the objects waiting in `deleteLater()` now, since a test function does not return to
// the event loop before its checks.
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestWindowRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A fresh value also drops a hook that an earlier test set but never ran.
        log = HandlerLog{};
        handlerLog = &log;
        registry = new WindowRegistry;
    }
    void cleanup()
    {
        // Goes before the pointer is cleared: a handler run during the destruction would still
        // need the log.
        delete registry;
        handlerLog = nullptr;
    }

    void referenceLoadsOnceWithoutShowing()
    {
        WindowA *first = form<WindowA>();
        WindowA *second = form<WindowA>();
        QCOMPARE(first, second);
        QVERIFY(!first->isVisible());
        QCOMPARE(log.calls, QStringList{QStringLiteral("load 1")});
    }

    void referenceDuringLoadFindsTheSameInstance()
    {
        WindowA *seenDuringLoad = nullptr;
        // Runs inside the `form()` call below, while WindowA is still loading. A second instance
        // would add another "load 1" to the log.
        log.onLoad = [&] { seenDuringLoad = form<WindowA>(); };
        WindowA *window = form<WindowA>();
        QCOMPARE(seenDuringLoad, window);
        QCOMPARE(log.calls, QStringList{QStringLiteral("load 1")});
    }

    void unloadOfAWindowNotLoadedDoesNothing()
    {
        form<WindowB>(); // keeps the program from ending
        registry->unload<WindowA>();
        QVERIFY(!registry->isLoaded<WindowA>());
        QCOMPARE(log.calls, QStringList{QStringLiteral("load 2")});
    }

    void unloadDuringUnloadDoesNothing()
    {
        form<WindowB>();
        form<WindowA>();
        // Asks for the same unload from within its handler. If the registry obeyed, "unload 1"
        // would be logged twice.
        log.onUnload = [&] { registry->unload<WindowA>(); };
        registry->unload<WindowA>();
        QCOMPARE(log.calls.count(QStringLiteral("unload 1")), 1);
        QVERIFY(!registry->isLoaded<WindowA>());
    }

    void referenceDuringUnloadFindsTheUnloadingWindow()
    {
        form<WindowB>();
        WindowA *window = form<WindowA>();
        WindowA *seen = nullptr;
        log.onUnload = [&] { seen = form<WindowA>(); };
        registry->unload<WindowA>();
        QCOMPARE(seen, window);
        QCOMPARE(log.calls.count(QStringLiteral("load 1")), 1);
    }

    void unloadedWindowIsGoneAtOnce()
    {
        form<WindowB>();
        WindowA *window = form<WindowA>();
        registry->show<WindowA>();
        window->timer->start();
        // Watches whether the edit's signals still get out once its window is unloaded.
        QSignalSpy edits(window->edit, &QLineEdit::textChanged);
        QPointer<WindowA> guard(window);

        registry->unload<WindowA>();
        QVERIFY(!registry->isLoaded<WindowA>());
        QVERIFY(!window->isVisible());
        QVERIFY(!window->timer->isActive());
        // The text does change from "design" to "after", so an unblocked edit would emit
        // `textChanged` and the count would be 1.
        window->edit->setText(QStringLiteral("after"));
        QCOMPARE(edits.count(), 0);
        // Destruction waits for the event loop: the unload may have come from
        // one of the window's own handlers.
        QVERIFY(guard);
        flushDeferredDeletes();
        QVERIFY(!guard);
    }

    void windowUnloadsItselfFromItsOwnHandler()
    {
        form<WindowB>();
        WindowA *window = form<WindowA>();
        QObject::connect(window->edit, &QLineEdit::textChanged, window, [window] {
            WindowRegistry::current().unload<WindowA>();
            // Still alive here, to the end of the handler.
            window->edit->selectAll();
        });
        // The connected handler runs within this call, so the window is unloaded before
        // `setText()` returns.
        window->edit->setText(QStringLiteral("bye"));
        QVERIFY(!registry->isLoaded<WindowA>());
        flushDeferredDeletes();
    }

    void referenceAfterUnloadLoadsAfreshWithDesignValues()
    {
        form<WindowB>();
        WindowA *first = form<WindowA>();
        first->edit->setText(QStringLiteral("changed"));
        registry->unload<WindowA>();
        flushDeferredDeletes();
        WindowA *second = form<WindowA>();
        QCOMPARE(second->edit->text(), QStringLiteral("design"));
        QCOMPARE(log.calls, (QStringList{QStringLiteral("load 2"), QStringLiteral("load 1"),
                                         QStringLiteral("unload 1"), QStringLiteral("load 1")}));
    }

    void closingWithTheTitleBarButtonUnloads()
    {
        form<WindowB>();
        registry->show<WindowA>();
        WindowA *window = registry->loadedWindow<WindowA>();
        QVERIFY(window->isVisible());
        // Unloads through the close event instead of a call to the registry, and has finished by
        // the time `close()` returns.
        window->close();
        QVERIFY(!registry->isLoaded<WindowA>());
        QVERIFY(log.calls.contains(QStringLiteral("unload 1")));
    }

    void hideKeepsTheWindowLoaded()
    {
        registry->show<WindowA>();
        WindowA *window = registry->loadedWindow<WindowA>();
        // Marks the instance: a reloaded window would show "design" again.
        window->edit->setText(QStringLiteral("kept"));
        registry->hide<WindowA>();
        QVERIFY(!window->isVisible());
        registry->show<WindowA>();
        QCOMPARE(registry->loadedWindow<WindowA>(), window);
        QCOMPARE(window->edit->text(), QStringLiteral("kept"));
    }

    void unloadingTheLastWindowEndsTheProgram()
    {
        QSignalSpy ended(registry, &WindowRegistry::ended);
        form<WindowA>();
        form<WindowB>();
        registry->unload<WindowA>();
        // WindowB is still loaded, so the end is signalled only by the second unload.
        QCOMPARE(ended.count(), 0);
        registry->unload<WindowB>();
        QCOMPARE(ended.count(), 1);
        QVERIFY(programHasEnded());
    }

    void afterTheEndNothingLoadsOrShows()
    {
        form<WindowA>();
        registry->end();
        // Drops the entries from before the end, so that any later handler run shows up.
        log.calls.clear();
        WindowB *inert = form<WindowB>();
        // A reference after the end still yields a window, so callers can dereference it, but it
        // does not count as loaded and runs no handler.
        QVERIFY(inert);
        registry->show<WindowB>();
        QVERIFY(!inert->isVisible());
        QVERIFY(!registry->isLoaded<WindowB>());
        QVERIFY(log.calls.isEmpty());
    }

private:
    HandlerLog log;
    WindowRegistry *registry = nullptr;
};

QTEST_MAIN(TestWindowRegistry)
#include "tst_windowregistry.moc"
