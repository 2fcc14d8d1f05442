/*
 * Plays scripts of user actions on the program's windows. The constructor fills a table from step
 * words to functions, define() adds to it, and run() splits a script, looks up each word and calls
 * its function with the argument. The functions return nothing: they fail through Qt Test's
 * macros, and run() asks after each step whether the test has failed. Steps on the main window
 * reach it through main(), which first ties its timer to the fake clock.
 */
#include "windowscript.h"

#include "countdown/countdown.h"
#include "platform/deadlinetimer.h"
#include "windows/frmmain.h"
#include "windows/frmmapchoose.h"
#include "windows/frmsplashscreenimg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The program's windows that the user sees now.
QList<QWidget *> shownWindows()
{
    QList<QWidget *> shown;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Leaves out top-level widgets that are not a Form, and forms that are loaded but hidden.
        if (dynamic_cast<Form *>(widget) && widget->isVisible())
            shown.append(widget);
    }
    return shown;
}

} // namespace

WindowScript::WindowScript(WindowRegistry &windows) : m_windows(windows)
{
    define(QStringLiteral("allies"), [this](const QString &) { main()->optAlliesTeam->click(); });
    define(QStringLiteral("axis"), [this](const QString &) { main()->optAxisTeam->click(); });
    define(QStringLiteral("type"),
           [this](const QString &text) { QTest::keyClicks(main()->txtNewSpawnTime, text); });
    define(QStringLiteral("backspace"), [this](const QString &) {
        QTest::keyClick(main()->txtNewSpawnTime, Qt::Key_Backspace);
    });
    define(QStringLiteral("set"),
           [this](const QString &text) { main()->txtNewSpawnTime->setText(text); });
    define(QStringLiteral("start"), [this](const QString &) { main()->cmdStart->click(); });
    define(QStringLiteral("stop"), [this](const QString &) { main()->cmdStop->click(); });
    define(QStringLiteral("reset"), [this](const QString &) { main()->cmdReset->click(); });
    define(QStringLiteral("label"),
           [this](const QString &count) { main()->countdown()->setCount(count); });
    // main() is called for its effect alone: the clock must already drive the timer when it
    // advances.
    define(QStringLiteral("tick"), [this](const QString &) {
        main();
        m_clock.advance(1000ms);
    });
    for (int number = 1; number <= 12; ++number) {
        const QString key = QStringLiteral("F%1").arg(number);
        // key is captured by value, since the step runs long after this round of the loop has
        // ended.
        define(key, [this, key](const QString &) { pressShortcut(key); });
    }
    define(QStringLiteral("Ctrl+Z"),
           [this](const QString &) { pressShortcut(QStringLiteral("Ctrl+Z")); });
    define(QStringLiteral("menu"), [this](const QString &name) {
        auto *item = main()->findChild<QAction *>(name);
        // A failed QVERIFY2 returns from this lambda only, so item is not used when null; run()
        // then notices the failure and stops the script.
        QVERIFY2(item, qPrintable(QStringLiteral("no menu item ") + name));
        item->trigger();
    });
    define(QStringLiteral("click"), [](const QString &name) {
        QAbstractButton *button = nullptr;
        // With the name in several shown windows, the first one found is used.
        for (QWidget *window : shownWindows()) {
            if (!button)
                button = window->findChild<QAbstractButton *>(name);
        }
        QVERIFY2(button, qPrintable(QStringLiteral("no shown window has a button ") + name));
        button->click();
    });
    define(QStringLiteral("splash"),
           [this](const QString &) { m_windows.show<frmSplashscreenIMG>(); });
    define(QStringLiteral("try"), [this](const QString &) {
        auto *splash = m_windows.loadedWindow<frmSplashscreenIMG>();
        // The splash window may be loaded but hidden, so both cases show it. The pointer is
        // fetched again because it may have been null before.
        if (!splash || !splash->isVisible()) {
            m_windows.show<frmSplashscreenIMG>();
            splash = m_windows.loadedWindow<frmSplashscreenIMG>();
        }
        QVERIFY2(splash, "the splash window did not load");
        splash->cmdTry->click();
    });
    define(QStringLiteral("ok"), [this](const QString &) {
        auto *chooser = m_windows.loadedWindow<frmMapchoose>();
        QVERIFY2(chooser, "the map chooser is not loaded");
        chooser->cmdOk->click();
    });
    define(QStringLiteral("close"), [](const QString &className) {
        QWidget *shown = nullptr;
        // The class name must match exactly, a base class does not count; among several shown
        // windows of the class the last is closed.
        for (QWidget *window : shownWindows()) {
            if (QLatin1String(window->metaObject()->className()) == className)
                shown = window;
        }
        QVERIFY2(shown, qPrintable(className + QStringLiteral(" is not shown")));
        shown->close();
    });
}

void WindowScript::define(const QString &word, Step step)
{
    m_steps.insert(word, std::move(step));
}

bool WindowScript::run(const QString &script)
{
    // Blanks always separate steps, so an argument cannot contain one: "type:2 0" becomes the step
    // "type:2" and a step "0".
    for (const QString &step : script.split(u' ', Qt::SkipEmptyParts)) {
        // Only the first colon splits: "label:1:30" is the word "label" with the argument "1:30".
        // Without a colon the whole step is the word and the argument is empty.
        const qsizetype colon = step.indexOf(u':');
        const auto found = m_steps.constFind(colon < 0 ? step : step.left(colon));
        if (found == m_steps.constEnd()) {
            QTest::qFail(qPrintable(QStringLiteral("unknown step ") + step), __FILE__, __LINE__);
            return false;
        }
        (*found)(colon < 0 ? QString() : step.mid(colon + 1));
        // This is the state of the whole test function, so a failure from before run() also ends
        // the script, after its first step.
        if (QTest::currentTestFailed()) {
            qWarning("in step \"%s\" of \"%s\"", qPrintable(step), qPrintable(script));
            return false;
        }
    }
    return true;
}

frmMain *WindowScript::main()
{
    frmMain *window = m_windows.window<frmMain>();
    // m_clockedMain is a QPointer and turns null when its window is deleted. A main window loaded
    // later therefore differs from it, even at the same address, and gets its timer driven too;
    // for the same window drive() is called just once.
    if (window != m_clockedMain) {
        m_clockedMain = window;
        m_clock.drive(window->SpawnTimer);
    }
    return window;
}

void WindowScript::pressShortcut(const QString &keys)
{
    // The window is shown and active before the keys are sent, because Qt matches shortcuts
    // against the active window. If it does not become active, QVERIFY returns before any key is
    // typed and the calling step counts as failed.
    frmMain *window = main();
    m_windows.show<frmMain>();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keySequence(window, QKeySequence(keys));
}
