#pragma once

#include "platform/singleinstance.h"

// Answers the single-instance question as the test says, instead of the
// per-user lock that another test's program may hold. Installed for its
// lifetime.
class FakeInstanceGuard final : public InstanceGuard
{
public:
    FakeInstanceGuard() { setInstanceGuard(this); }
    ~FakeInstanceGuard() override { setInstanceGuard(nullptr); }
    FakeInstanceGuard(const FakeInstanceGuard &) = delete;
    FakeInstanceGuard &operator=(const FakeInstanceGuard &) = delete;

    bool anotherInstanceRunning() override
    {
        ++asked;
        return running;
    }

    bool running = false;
    int asked = 0;
};
