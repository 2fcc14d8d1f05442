#pragma once

#include "childprocess.h"

#include <memory>
#include <vector>

// Keeps every processor busy with one spinning process each, at normal
// priority, for as long as the object lives. The processes die with the
// benchmark.
class BusyLoad
{
public:
    explicit BusyLoad(int processes);

private:
    std::vector<std::unique_ptr<ChildProcess>> m_spinners;
};

int processorCount();
