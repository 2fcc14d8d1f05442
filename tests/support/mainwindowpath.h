#pragma once

#include "xdriver.h"

#include <QPoint>
#include <QRegularExpression>

// The way of a user from the program's start to its main window, for the
// tests that drive the real program through another X client.

// The titles of the windows on the way (the About window has the main
// window's title too), and where their buttons are, in the windows' own
// coordinates.
inline const QRegularExpression
    splashTitle(QStringLiteral("^Starting  Vorlent - please wait\\.\\.\\.$"));
inline const QRegularExpression chooserTitle(QStringLiteral("^Vorlent - Choose map$"));
inline const QRegularExpression mainTitle(QStringLiteral("^Vorlent - made by Kestrum$"));
inline const QPoint splashStart(408, 280);
inline const QPoint chooserOk(392, 138);
// The main window's team "Allies" and its "Start", below the menu bar.
inline const QPoint mainAllies(40, 62);
inline const QPoint mainStart(288, 54);

// The first viewable window of the process whose title matches, waiting for
// it at most ms; XCB_NONE when none came.
xcb_window_t waitForWindow(const XDriver &driver, const QRegularExpression &title, qint64 pid,
                           int ms = 10000);

// "Start" on the splash window, then "Ok" in the map chooser, each clicked
// once it shows: the main window, or XCB_NONE when a step did not come.
xcb_window_t openMainWindow(XDriver &driver, qint64 pid, int ms = 10000);
