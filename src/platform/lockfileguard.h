#pragma once

#include "platform/singleinstance.h"

#include <QString>
#include <memory>

// The real guard: an exclusive flock() on a lock file, taken at the first
// question and held while the guard lives, which for the program's own guard
// is the life of the process. The kernel drops the lock when the process goes,
// however it goes (exit, crash, kill -9), so a dead instance never keeps a
// new one out, and there is no stale file to clean up. When the file cannot be
// made or locked, the guard says so once on standard error and lets the
// program start.
class LockFileGuard final : public InstanceGuard
{
public:
    explicit LockFileGuard(const QString &path);
    ~LockFileGuard() override;

    bool anotherInstanceRunning() override;

private:
    class Lock;
    QString m_path;
    std::unique_ptr<Lock> m_lock;
};

// The lock file of the program's own guard, in the user's runtime folder
// ($XDG_RUNTIME_DIR, or Qt's per-user fallback), or empty when there is none.
QString instanceLockPath();
