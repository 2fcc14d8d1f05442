#pragma once

class QApplication;

// Chooses how Qt talks to the window system; called before the application
// object exists, because Qt reads these choices when it connects.
void setUpWindowSystem();

// Sets the application up as every window of the program expects it: the
// names under which the settings are stored, the look and the fonts. The
// program and the window tests both call it.
void setUpApplication(QApplication &app);
