#pragma once

// Makes standard output and standard error reach the user who typed the
// command. On Windows the command is a program of the Windows subsystem,
// which gets no console of its own: it writes to its parent's console.
// Elsewhere the streams already go to the terminal.
void useParentConsole();
