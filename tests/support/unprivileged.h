#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

// Files for programs that run as that user. The build lies wherever the
// checkout does, maybe in a folder that only its owner may enter (root's home,
// any new home on Debian 12), so they get a copy of their own: a new folder
// outside it that belongs to that user, removed with this object. Make it
// before giving up root in this process, which then can no longer read the
// build.
class UnprivilegedCopy
{
public:
    // Copies the named files, and folders with all they hold, from `folder`.
    UnprivilegedCopy(const QString &folder, const QStringList &names);

    // Empty when every file was copied; otherwise what was not.
    QString error() const { return m_problems.join(u'\n'); }
    QString filePath(const QString &name) const { return m_copy.filePath(name); }

private:
    QTemporaryDir m_copy;
    QStringList m_problems;
};
