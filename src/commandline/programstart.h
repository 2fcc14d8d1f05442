#pragma once

// Replaces this process with the program with the windows, which lies in the
// command's folder (VORLENT_GUI_EXECUTABLE), keeping the process and argv.
// Returns only when that fails: the exit code, after one line on standard
// error.
int startProgram(char *argv[]);
