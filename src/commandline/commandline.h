#pragma once

#include "keys/actiontable.h"

#include <string>
#include <string_view>
#include <vector>

// What the command line asks of `vorlent`. With no arguments it starts the
// program; with commands it hands them to the running program and ends.
struct CommandLine
{
    enum class Kind
    {
        Start,    // no arguments: start the program
        Commands, // --start, --stop, ...: for the running program, in this order
        Help,
        Version,
        Wrong, // error says what is wrong
    };
    Kind kind = Kind::Start;
    std::vector<HotkeyAction> commands;
    std::string error;
};

// arguments: without the program's name.
CommandLine parseCommandLine(const std::vector<std::string_view> &arguments);

std::string usageLine();
std::string helpText();
