/*
 * Lets tests that run as root act as an ordinary user, either in this process or only in the
 * children of a QProcess. Both ways end in becomeUser() with the account that nobody() finds.
 * UnprivilegedCopy hands copied files to the same account, so it needs root still in force when it
 * is made.
 */
#include "unprivileged.h"

#include <QFile>
#include <QProcess>
#include <filesystem>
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
    // Used when the system's user database has no entry of that name.
    return {65534, 65534};
}

// Only calls that are safe between fork and exec: no allocation, no locks.
bool becomeUser(Account account)
{
    // The order matters: once the user id has changed, the process may no longer change its
    // groups. Setting the real, effective and saved ids together leaves none to return to root
    // with.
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
    // Looked up in the parent because getpwnam may allocate and lock; the child gets only the two
    // numbers, by value.
    const Account account = nobody();
    process.setChildProcessModifier([account] {
        // Ends the child before exec, so the program never starts as root by mistake; _exit skips
        // the exit handlers inherited from the parent.
        if (!becomeUser(account))
            ::_exit(127);
    });
}

UnprivilegedCopy::UnprivilegedCopy(const QString &folder, const QStringList &names)
{
    namespace fs = std::filesystem;
    if (!m_copy.isValid()) {
        m_problems.append(QStringLiteral("no folder for the copy: ") + m_copy.errorString());
        return;
    }
    const fs::path from(QFile::encodeName(folder).constData());
    const fs::path to(QFile::encodeName(m_copy.path()).constData());
    std::error_code error;
    // A name that fails is noted and the rest are still copied, so error() can list several.
    for (const QString &name : names) {
        const fs::path file(QFile::encodeName(name).constData());
        fs::copy(from / file, to / file, fs::copy_options::recursive, error);
        if (error)
            m_problems.append(name + QStringLiteral(": ") +
                              QString::fromStdString(error.message()));
    }
    if (!runsAsRoot())
        return;
    const Account account = nobody();
    // lchown changes a symbolic link itself and not the file it points to.
    const auto giveAway = [&](const fs::path &path) {
        if (::lchown(path.c_str(), account.uid, account.gid) != 0)
            m_problems.append(QFile::decodeName(path.c_str()) + QStringLiteral(": not given away"));
    };
    // The iterator below does not yield the top folder. QTemporaryDir makes it accessible to its
    // owner only, so without this step the other user could not enter it.
    giveAway(to);
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(to, error))
        giveAway(entry.path());
}
