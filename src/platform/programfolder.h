#pragma once

#include <QString>
#include <QStringView>

// The folder that holds the program's executable, without a trailing separator.
QString programFolder();

// A data file of the program folder. Names are spelled as the program has
// always spelled them, with backslashes before and between folder and file
// names ("\\Warning.wav", "\\pictures\\icon.png"); every backslash becomes the
// platform's separator.
QString programFile(const QString &folder, QStringView name);
