/*
 * Forks and execs a program, learns through a pipe when it was about to exec, and reaps it again.
 * The constructor blocks until the child's time stamp has arrived or the pipe has closed.
 * running() and stop() share m_pid, which goes back to -1 once the child is gone, so that a later
 * signal cannot hit a process that got the same number.
 */
#include "childprocess.h"

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// In the child: die with the parent. Only async-signal-safe calls here, as
// the parent may have threads.
void dieWithParent(pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before prctl took effect, and then no signal would come; a changed
    // parent pid shows that.
    if (getppid() != parent)
        _exit(127);
}

bool waitUntilGone(pid_t pid, std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    do {
        // Zero means still running; the reaped pid and an error both count as gone.
        if (waitpid(pid, nullptr, WNOHANG) != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string> &arguments, int output)
{
    // Built before the fork, as the child must not allocate memory.
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    // The child writes the moment of its exec here.
    int stamp[2];
    if (pipe2(stamp, O_CLOEXEC) != 0)
        return;
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        dieWithParent(parent);
        if (output >= 0)
            dup2(output, STDOUT_FILENO);
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        [[maybe_unused]] const ssize_t written = write(stamp[1], &now, sizeof now);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // With this copy open, the read below would never see end of file if the child died before it
    // wrote.
    close(stamp[1]);
    timespec at{};
    if (m_pid > 0 && read(stamp[0], &at, sizeof at) == sizeof at) {
        // steady_clock is CLOCK_MONOTONIC.
        m_execAt = std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::seconds(at.tv_sec) + std::chrono::nanoseconds(at.tv_nsec)));
    }
    close(stamp[0]);
}

ChildProcess::~ChildProcess()
{
    stop();
}

bool ChildProcess::running()
{
    if (m_pid <= 0)
        return false;
    if (waitpid(m_pid, nullptr, WNOHANG) == 0)
        return true;
    m_pid = -1;
    return false;
}

void ChildProcess::stop()
{
    if (!running())
        return;
    kill(m_pid, SIGTERM);
    if (!waitUntilGone(m_pid, std::chrono::seconds(3))) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
}
