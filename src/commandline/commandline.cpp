/*
 * Turns the arguments into one CommandLine value and builds the usage and help texts, leaving
 * printing and exiting to the caller. The parser and both texts walk hotkeyActionNames, so a row
 * added there is accepted and documented together.
 */
#include "commandline.h"

#include <algorithm>
#include <optional>

namespace {

std::optional<HotkeyAction> actionOfOption(std::string_view option)
{
    // Must come before remove_prefix, which is undefined on a view shorter than two characters.
    if (!option.starts_with("--"))
        return std::nullopt;
    option.remove_prefix(2);
    for (const HotkeyActionName &named : hotkeyActionNames) {
        if (named.name == option)
            return named.action;
    }
    return std::nullopt;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string_view> &arguments)
{
    CommandLine result;
    for (std::string_view argument : arguments) {
        // Help and version end the parse and drop commands already gathered, but a wrong argument
        // before them wins.
        if (argument == "--help" || argument == "-h")
            return {CommandLine::Kind::Help, {}, {}};
        if (argument == "--version")
            return {CommandLine::Kind::Version, {}, {}};
        const std::optional<HotkeyAction> action = actionOfOption(argument);
        if (!action) {
            const char *what = argument.starts_with('-') ? "unknown option" : "unexpected argument";
            return {CommandLine::Kind::Wrong,
                    {},
                    std::string(what) + " '" + std::string(argument) + "'"};
        }
        // Repeated commands are kept in the order given. Without arguments the loop never runs, so
        // the kind stays Start.
        result.kind = CommandLine::Kind::Commands;
        result.commands.push_back(*action);
    }
    return result;
}

std::string usageLine()
{
    std::string line = "Usage: vorlent [";
    // Each name brings its own trailing separator, which the fixed "--help" then follows.
    for (const HotkeyActionName &named : hotkeyActionNames)
        line.append("--").append(named.name).append(" | ");
    return line + "--help | --version]";
}

std::string helpText()
{
    std::string text = usageLine() +
                       "\n\n"
                       "Without options, starts Vorlent. With one of these, acts on the Vorlent "
                       "that is running\n"
                       "as its hotkey would, and ends at once:\n\n";
    constexpr std::size_t OptionWidth = 18;
    for (const HotkeyActionName &named : hotkeyActionNames) {
        std::string option = "--" + std::string(named.name);
        // Pads short options and never cuts long ones: "--start" grows from 7 to 18 characters, so
        // its description starts after 20, level with the fixed rows below.
        option.resize(std::max(option.size(), OptionWidth), ' ');
        text.append("  ").append(option).append(named.description).append("\n");
    }
    return text +
           "\n  --help            show this text\n"
           "  --version         show the version\n\n"
           "Bind these commands to keys in your desktop's shortcut settings to use them\n"
           "where global hotkeys do not reach. They go over the session bus; when no Vorlent\n"
           "is running they say so and end with code 1. VORLENT_HOTKEYS=x11, portal or none\n"
           "chooses how the running program watches its hotkeys.\n";
}
