#pragma once

#include <QString>

class QApplication;

// Chooses how Qt talks to the window system; called before the application
// object exists, because Qt reads these choices when it connects.
void setUpWindowSystem();

// Why the window system cannot start, or nothing when it can. Qt aborts when
// its platform cannot start; without a display the program says so instead.
QString windowSystemProblem();

// Sets the application up as every window of the program expects it: the
// names under which the settings are stored, the look and the fonts. The
// program and the window tests both call it.
void setUpApplication(QApplication &app);
