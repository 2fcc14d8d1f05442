#pragma once

#include "fakeclock.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>

class WindowRegistry;
class frmMain;

// Runs scripts of user actions on the program's windows, for the window
// tests: steps separated by blanks, each a word or a word, a colon and an
// argument ("type:20"). The steps that the window tests share:
//   allies, axis          choose the team on the main window
//   type:T                type T into the spawn time box
//   backspace             delete the last character of the box
//   set:T                 put T into the box, as other windows do
//   start, stop, reset    the main window's buttons
//   label:T               make T the countdown's count, as shown
//   tick                  one second passes on the countdown's clock
//   F1 ... F12, Ctrl+Z    a shortcut typed into the main window, shown and active
//   menu:NAME             trigger the main window's menu item NAME
//   click:NAME            click the button NAME of the shown window that has it
//   splash                show the splash window, as the program starts
//   try                   the splash window's "Start" (cmdTry); the window is
//                         shown first when it is not
//   ok                    the map chooser's "Ok"
//   close:CLASS           close the shown window of that class (its title-bar button)
// A test adds steps of its own with define(). An unknown step fails the test.
class WindowScript
{
public:
    explicit WindowScript(WindowRegistry &windows);

    using Step = std::function<void(const QString &argument)>;
    // A step of the test's own; it replaces a shared one of the same word.
    void define(const QString &word, Step step);

    // Runs the steps in order up to the first that fails the test; false then.
    [[nodiscard]] bool run(const QString &script);

    // The main window, loaded if need be. From the first time a script or a
    // test reaches it, its countdown timer runs on clock().
    frmMain *main();
    FakeClock &clock() { return m_clock; }

private:
    void pressShortcut(const QString &keys);

    WindowRegistry &m_windows;
    FakeClock m_clock;
    QPointer<frmMain> m_clockedMain;
    QHash<QString, Step> m_steps;
};
