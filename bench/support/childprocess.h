#pragma once

#include "benchclock.h"

#include <string>
#include <sys/types.h>
#include <vector>

// A program that a benchmark starts. It ends with the object, and also when
// the benchmark itself dies (it gets SIGKILL when its parent goes), so a
// benchmark never leaves anything running.
class ChildProcess
{
public:
    // Starts the program; output, when given, becomes its standard output.
    explicit ChildProcess(const std::vector<std::string> &arguments, int output = -1);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    pid_t pid() const { return m_pid; }
    // Taken in the child just before exec.
    TimePoint execAt() const { return m_execAt; }
    bool running();
    // SIGTERM, and SIGKILL when it is still there after a while.
    void stop();

private:
    pid_t m_pid = -1;
    TimePoint m_execAt;
};

// Keeps every processor busy with one spinning process each, at normal
// priority, for as long as the object lives.
class BusyLoad
{
public:
    explicit BusyLoad(int processes);
    ~BusyLoad();
    BusyLoad(const BusyLoad &) = delete;
    BusyLoad &operator=(const BusyLoad &) = delete;

private:
    std::vector<pid_t> m_pids;
};

int processorCount();
