#pragma once

#include "keys/actiontable.h"

#include <vector>

// Sends the commands to the running program in order, on the session bus, and
// returns the exit code: 0 when every one was taken, 1 otherwise, after one
// line on standard error. Waits for each answer at most a few seconds, and
// never starts the program.
int sendCommands(const std::vector<HotkeyAction> &commands);
