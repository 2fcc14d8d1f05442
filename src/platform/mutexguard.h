#pragma once

#include "platform/singleinstance.h"

#include <QString>

// The real guard on Windows: a named mutex in the session's namespace
// ("Local\" and a name), made at the first question and held while the
// guard lives, which for the program's own guard is the life of the process.
// The system closes the handle when the process ends, however it ends, so a
// dead instance never keeps a new one out. When the mutex cannot be made,
// the guard says so once on standard error and lets the program start.
class MutexGuard final : public InstanceGuard
{
public:
    explicit MutexGuard(const QString &name);
    ~MutexGuard() override;

    bool anotherInstanceRunning() override;

private:
    QString m_name;
    void *m_mutex = nullptr;
    bool m_asked = false;
    bool m_heldElsewhere = false;
};

// The mutex of the program's own guard: per session, named by the
// application id.
QString instanceMutexName();
