#pragma once

#include <chrono>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// What the kernel counts for each thread of a process: context switches
// (voluntary and involuntary, so every wake-up) and time on a processor.
struct ThreadCounters
{
    std::string name;
    long long switches = 0;
    long long cpuNs = 0;
};
using ProcessCounters = std::map<pid_t, ThreadCounters>; // by thread id

ProcessCounters readCounters(pid_t pid);

// The activity of a process over a span of time.
struct Activity
{
    struct Thread
    {
        pid_t tid;
        std::string name;
        long long switches;
        long long cpuNs;
        bool ended;
    };
    double seconds = 0;
    long long switches = 0;
    long long cpuNs = 0;
    std::vector<Thread> threads; // busiest first

    double wakeupsPerSecond() const { return switches / seconds; }
    // Percent of one processor.
    double cpuPercent() const { return cpuNs / seconds / 1e7; }
    // The wake-ups of one thread per second.
    double wakeupsPerSecond(pid_t tid) const;
    // "vorlent (main) 30 (1.00/s, 2.1 ms), QXcbEventQueue 2 (0.07/s, 0.1 ms)":
    // the threads that woke up, with their time on a processor. The main
    // thread's id is the process id.
    std::string describeThreads(pid_t process, std::size_t most = 6) const;
};

// Follows the threads of a process from its construction on. Each sample()
// reads their counters, so that a thread that ends later still counts with
// what it did up to its last reading; the caller samples often enough.
class ActivityMeter
{
public:
    explicit ActivityMeter(pid_t pid);
    void sample();
    Activity activity() const;

private:
    pid_t m_pid;
    double m_startSeconds;
    double m_lastSeconds;
    ProcessCounters m_last;
    std::map<pid_t, Activity::Thread> m_threads;
};

// A field of /proc/<pid>/status in KiB ("VmHWM", "VmRSS"); -1 when unknown.
long statusKiB(pid_t pid, const std::string &field);
