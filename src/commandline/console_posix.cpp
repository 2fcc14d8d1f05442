// The command's streams are the terminal's, or whatever the caller made them.

#include "console.h"

void useParentConsole() {}
