#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

// A program that a test or benchmark starts from a thread of its own or
// without an event loop. It ends with the object, and also when its starter
// dies (it gets SIGKILL when its parent goes), so nothing is left running.
class ChildProcess
{
public:
    // Starts the program; output, when given, becomes its standard output.
    explicit ChildProcess(const std::vector<std::string> &arguments, int output = -1);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    pid_t pid() const { return m_pid; }
    // Taken in the child just before exec, on the steady (monotonic) clock.
    std::chrono::steady_clock::time_point execAt() const { return m_execAt; }
    bool running();
    // SIGTERM, and SIGKILL when it is still there after a while.
    void stop();

private:
    pid_t m_pid = -1;
    std::chrono::steady_clock::time_point m_execAt;
};
