#pragma once

#include <QString>
#include <memory>

// Whether another instance of the program already runs for this user. The
// first call takes the instance lock; later calls in the same process report
// no other instance.
bool anotherInstanceRunning();

// Decides anotherInstanceRunning(). Tests install a fake.
class InstanceGuard
{
public:
    virtual ~InstanceGuard() = default;
    virtual bool anotherInstanceRunning() = 0;
};

// Replaces the guard; nullptr restores the real one. The caller keeps
// ownership.
void setInstanceGuard(InstanceGuard *guard);

// The platform's own guard, made at the first question (lockfileguard.h on
// POSIX systems).
std::unique_ptr<InstanceGuard> createSystemInstanceGuard();
