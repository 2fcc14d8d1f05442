/*
 * Runs endless shell loops as child processes, which end with their owner.
 */
#include "busyload.h"

#include <unistd.h>

BusyLoad::BusyLoad(int processes)
{
    for (int i = 0; i < processes; ++i) {
        m_spinners.push_back(std::make_unique<ChildProcess>(
            std::vector<std::string>{"sh", "-c", "while :; do :; done"}));
    }
}

int processorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure, which becomes 1.
    return count > 0 ? int(count) : 1;
}
