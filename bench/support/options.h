#pragma once

#include <string>

// The value given after `name` on the command line ("--runs 20"), or
// `fallback` when the option is not there.
inline std::string optionValue(int argc, char *argv[], const std::string &name,
                               const std::string &fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name)
            return argv[i + 1];
    return fallback;
}
