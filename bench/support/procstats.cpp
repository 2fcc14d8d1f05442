/*
 * Measures what the threads of a process do, from the files under /proc/<pid>/task. One reading is
 * a snapshot of running totals; the meter takes one at construction, and each sample() adds the
 * difference from the last reading to its own totals per thread. activity() turns these into a
 * sorted report without reading anything new. So sample() has to run first: until then the span is
 * 0 s, and the rates divide by it.
 */
#include "procstats.h"

#include "report.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

long long statusValue(const std::string &status, const std::string &field)
{
    // The newline in front ties the name to the start of a line, so "voluntary_ctxt_switches" is
    // not found inside "nonvoluntary_ctxt_switches".
    const std::string key = "\n" + field + ":";
    const std::size_t at = ("\n" + status).find(key);
    if (at == std::string::npos)
        return -1;
    // The newline put before the searched text shifts it by one, so `at` is where the name starts
    // in status itself. With "VmRSS:" at 0 the number is read from index 6; stoll skips the blanks
    // before it and stops at the unit.
    return std::stoll(status.substr(at + field.size() + 1));
}

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

ProcessCounters readCounters(pid_t pid)
{
    ProcessCounters counters;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    // A folder that cannot be opened sets error and gives no entries, so a process that is gone
    // yields an empty map.
    for (const auto &task : std::filesystem::directory_iterator(tasks, error)) {
        const std::string status = readFile(task.path() / "status");
        const std::string schedstat = readFile(task.path() / "schedstat");
        if (status.empty() || schedstat.empty())
            continue; // ended meanwhile
        ThreadCounters thread;
        thread.name = readFile(task.path() / "comm");
        if (!thread.name.empty() && thread.name.back() == '\n')
            thread.name.pop_back();
        thread.switches = statusValue(status, "voluntary_ctxt_switches") +
                          statusValue(status, "nonvoluntary_ctxt_switches");
        thread.cpuNs = std::stoll(schedstat); // first field: time on a processor
        counters[pid_t(std::stol(task.path().filename().string()))] = thread;
    }
    return counters;
}

namespace {

double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ActivityMeter::ActivityMeter(pid_t pid)
    : m_pid(pid), m_startSeconds(secondsNow()), m_lastSeconds(m_startSeconds),
      m_last(readCounters(pid))
{}

void ActivityMeter::sample()
{
    const ProcessCounters now = readCounters(m_pid);
    m_lastSeconds = secondsNow();
    for (const auto &[tid, counters] : now) {
        // A thread that started since the first reading counts from zero.
        const auto earlier = m_last.find(tid);
        const ThreadCounters before = earlier != m_last.end() ? earlier->second : ThreadCounters{};
        // Zeroed when a thread is first seen, found again with its totals afterwards. A thread
        // with 100 switches at the last reading and 130 now adds 30.
        Activity::Thread &thread =
            m_threads.try_emplace(tid, Activity::Thread{tid, {}, 0, 0, false}).first->second;
        thread.name = counters.name;
        thread.switches += counters.switches - before.switches;
        thread.cpuNs += counters.cpuNs - before.cpuNs;
    }
    // A thread that ended keeps what it did up to its last reading.
    for (auto &[tid, thread] : m_threads)
        thread.ended = !now.count(tid);
    // A thread missing from this reading leaves the baseline too, so an id that comes back counts
    // from zero.
    m_last = now;
}

Activity ActivityMeter::activity() const
{
    Activity activity;
    activity.seconds = m_lastSeconds - m_startSeconds;
    for (const auto &[tid, thread] : m_threads) {
        activity.switches += thread.switches;
        activity.cpuNs += thread.cpuNs;
        activity.threads.push_back(thread);
    }
    std::sort(activity.threads.begin(), activity.threads.end(),
              [](const Activity::Thread &a, const Activity::Thread &b) {
                  return a.switches > b.switches;
              });
    return activity;
}

double Activity::wakeupsPerSecond(pid_t tid) const
{
    for (const Thread &thread : threads) {
        if (thread.tid == tid)
            return thread.switches / seconds;
    }
    return 0;
}

std::string Activity::describeThreads(pid_t process, std::size_t most) const
{
    std::string text;
    std::size_t shown = 0;
    for (const Thread &thread : threads) {
        // Idle threads are left out unless they ended. activity() sorts by switches, so the cut at
        // `most` drops the least busy.
        if ((thread.switches == 0 && !thread.ended) || shown == most)
            continue;
        if (!text.empty())
            text += ", ";
        const std::string role = thread.tid == process ? " (main)" : thread.ended ? " (ended)" : "";
        text += thread.name + role;
        if (thread.switches > 0)
            text += " " + std::to_string(thread.switches) + " (" +
                    fixed(thread.switches / seconds, 2) + "/s, " + fixed(thread.cpuNs / 1e6, 1) +
                    " ms)";
        ++shown;
    }
    return text.empty() ? "no thread woke up" : text;
}

long statusKiB(pid_t pid, const std::string &field)
{
    // An unreadable file and a missing field both give -1.
    const std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
    return status.empty() ? -1 : long(statusValue(status, field));
}
