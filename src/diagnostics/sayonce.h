#pragma once

#include <QString>

// Says a message to the user on standard error, "Vorlent: " before it, the
// first time its text comes up in this run; later calls with the same text
// say nothing. For conditions that recur (a cue every second, a key every
// press) but are worth one line. Returns whether it was said now.
bool sayOnce(const QString &message);
