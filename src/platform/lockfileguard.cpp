// The instance guard of POSIX systems: flock() on a file of the user's
// runtime folder.

#include "lockfileguard.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString systemError(const QString &what, const QString &path)
{
    return QStringLiteral("cannot %1 %2: %3")
        .arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

// An exclusive lock on one file, held while the object lives.
class LockFileGuard::Lock
{
public:
    explicit Lock(const QString &path)
    {
        if (path.isEmpty()) {
            error = QStringLiteral("no runtime folder");
            return;
        }
        // Reading suffices for flock(), so a lock file that was made
        // read-only, or that another user left here, still guards. Without
        // O_NONBLOCK a pipe in the file's place would hold the start up until
        // something opened it for writing. Not inherited by child processes,
        // so nothing started from here can keep the lock alive after this
        // process has gone.
        m_fd = ::open(QFile::encodeName(path).constData(),
                      O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            error = systemError(QStringLiteral("open"), path);
            return;
        }
        int result;
        do
            result = ::flock(m_fd, LOCK_EX | LOCK_NB);
        while (result < 0 && errno == EINTR);
        if (result == 0) {
            held = true;
            return;
        }
        if (errno == EWOULDBLOCK)
            heldElsewhere = true;
        else
            error = systemError(QStringLiteral("lock"), path);
        ::close(m_fd);
        m_fd = -1;
    }
    ~Lock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

    bool held = false;
    bool heldElsewhere = false;
    QString error;

private:
    int m_fd = -1;
};

LockFileGuard::LockFileGuard(const QString &path) : m_path(path) {}

LockFileGuard::~LockFileGuard() = default;

bool LockFileGuard::anotherInstanceRunning()
{
    if (!m_lock) {
        m_lock = std::make_unique<Lock>(m_path);
        if (!m_lock->held && !m_lock->heldElsewhere)
            qWarning("Vorlent: no single-instance lock (%s); starting anyway.",
                     qUtf8Printable(m_lock->error));
    }
    return m_lock->heldElsewhere;
}

QString instanceLockPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("vorlent.lock"));
}

std::unique_ptr<InstanceGuard> createSystemInstanceGuard()
{
    return std::make_unique<LockFileGuard>(instanceLockPath());
}
