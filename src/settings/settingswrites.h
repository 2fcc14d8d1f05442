#pragma once

#include <QList>
#include <QString>
#include <utility>

// The store's back ends (settingsstore.cpp, settingsstore_registry.cpp) tell
// the write observer of settingsstore.h through this, after each write.
void tellSettingsWritten(const QList<std::pair<QString, QString>> &keysAndTexts);
