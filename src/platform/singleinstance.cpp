/*
 * Passes the question to the installed guard, or else to the platform's own.
 */
#include "singleinstance.h"

namespace {
InstanceGuard *installedGuard = nullptr;
}

bool anotherInstanceRunning()
{
    if (installedGuard)
        return installedGuard->anotherInstanceRunning();
    // Made only when first asked with no guard installed, then kept until exit.
    static const std::unique_ptr<InstanceGuard> systemGuard = createSystemInstanceGuard();
    return systemGuard->anotherInstanceRunning();
}

void setInstanceGuard(InstanceGuard *guard)
{
    installedGuard = guard;
}
