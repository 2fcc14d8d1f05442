#include "unprivileged.h"

#include <QProcess>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

struct Account
{
    uid_t uid;
    gid_t gid;
};

Account nobody()
{
    if (const passwd *entry = ::getpwnam("nobody"))
        return {entry->pw_uid, entry->pw_gid};
    return {65534, 65534};
}

// Only calls that are safe between fork and exec: no allocation, no locks.
bool becomeUser(Account account)
{
    return ::setgroups(0, nullptr) == 0 &&
           ::setresgid(account.gid, account.gid, account.gid) == 0 &&
           ::setresuid(account.uid, account.uid, account.uid) == 0;
}

} // namespace

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

bool giveUpRoot()
{
    return !runsAsRoot() || becomeUser(nobody());
}

void giveUpRootInChildren(QProcess &process)
{
    if (!runsAsRoot())
        return;
    const Account account = nobody();
    process.setChildProcessModifier([account] {
        if (!becomeUser(account))
            ::_exit(127);
    });
}
