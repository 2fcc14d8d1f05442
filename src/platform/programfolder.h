#pragma once

#include <QString>
#include <QStringView>

// The folder that holds the program's executable, without a trailing separator.
QString programFolder();

// A data file of the program folder. Names are spelled as the program has
// always spelled them, with a leading backslash ("\\Warning.wav"); the name is
// joined to the folder with the platform's separator.
QString programFile(const QString &folder, QStringView name);
