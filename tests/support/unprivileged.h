#pragma once

class QProcess;

// Root reads and writes every file whatever its permissions, so a test of an
// unreadable or read-only file proves nothing when run as root (as in a
// container or CI). These give up root for the user "nobody"; as any other
// user they do nothing.

// This process, for the rest of its life. False when it runs as root and
// could not give it up; the caller then skips its test.
bool giveUpRoot();

// Children that `process` starts from now on, between fork and exec.
void giveUpRootInChildren(QProcess &process);

// Whether this process may ignore file permissions.
bool runsAsRoot();
