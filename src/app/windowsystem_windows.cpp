// The window system on Windows: Qt's own windows platform, which always
// starts; nothing to choose or check.

#include "application.h"

#include <QString>

void setUpWindowSystem() {}

QString windowSystemProblem()
{
    return {};
}
