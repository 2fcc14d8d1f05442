#pragma once

struct CountdownOptions;

// The countdown's options as the store holds them: the warning switches
// Check1 to Check5 and the default spawn times Alliesspw and Axisspw. A switch
// that holds anything but 0, 1 or 2 (only a file edited by hand does) reads as
// its key's default.
CountdownOptions ReadCountdownOptions();
