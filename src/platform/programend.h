#pragma once

// Once the program has ended, nothing may show a window, play a sound or
// write a setting any more, even code that is still unwinding from the
// handler that ended it. Those three places ask here.
bool programHasEnded();
void markProgramEnded();

// A new run of the program (each test builds one) starts un-ended.
void resetProgramEnd();
