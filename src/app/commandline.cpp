/*
 * Parses arguments into a CommandLine, builds the usage and help texts, and passes hotkey commands
 * to the running program. Parsing sends nothing: the commands it collects take effect only through
 * a separate call to sendCommands, so a faulty line can be turned down whole. Both texts take
 * their command options from hotkeyActions().
 */
#include "commandline.h"

#include "platform/hotkeys/hotkeycommands.h"

#include <cstdio>

// The first help, version or wrong argument decides and drops the commands gathered before it:
// "--start --help" gives Help with no commands, "--bogus --help" gives Wrong.
CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine result;
    for (const QString &argument : arguments) {
        if (argument == u"--help" || argument == u"-h")
            return {CommandLine::Kind::Help, {}, {}};
        if (argument == u"--version")
            return {CommandLine::Kind::Version, {}, {}};
        // The prefix test also guards sliced(2), which needs at least two characters. A bare
        // "start" is no command.
        const std::optional<HotkeyAction> action =
            argument.startsWith(u"--") ? hotkeyActionNamed(QStringView(argument).sliced(2))
                                       : std::nullopt;
        if (!action) {
            const QString what = argument.startsWith(u'-') ? QStringLiteral("unknown option")
                                                           : QStringLiteral("unexpected argument");
            // Both values go in with one arg() call, so a "%1" inside the argument stays as typed.
            return {CommandLine::Kind::Wrong, {}, QStringLiteral("%1 '%2'").arg(what, argument)};
        }
        result.kind = CommandLine::Kind::Commands;
        result.commands.append(*action);
    }
    return result;
}

QString usageLine()
{
    QStringList options;
    for (const HotkeyActionInfo &info : hotkeyActions())
        options.append(QStringLiteral("--") + info.name.toString());
    return QStringLiteral("Usage: vorlent [%1 | --help | --version]")
        .arg(options.join(QStringLiteral(" | ")));
}

QString helpText()
{
    QString text =
        usageLine() + QStringLiteral("\n\n"
                                     "Without options, starts Vorlent. With one of these, acts "
                                     "on the Vorlent that is running\n"
                                     "as its hotkey would, and ends at once:\n\n");
    for (const HotkeyActionInfo &info : hotkeyActions()) {
        // 18 columns match the --help and --version rows below; a longer option is not cut but
        // shifts its description.
        text += QStringLiteral("  %1%2\n")
                    .arg((QStringLiteral("--") + info.name.toString()).leftJustified(18),
                         info.description.toString());
    }
    text += QStringLiteral(
        "\n  --help            show this text\n"
        "  --version         show the version\n\n"
        "Bind these commands to keys in your desktop's shortcut settings to use them\n"
        "where global hotkeys do not reach. They go over the session bus; when no Vorlent\n"
        "is running they say so and end with code 1. VORLENT_HOTKEYS=x11, portal or none\n"
        "chooses how the running program watches its hotkeys.\n");
    return text;
}

int sendCommands(const QList<HotkeyAction> &commands)
{
    for (HotkeyAction command : commands) {
        QString error;
        // Stops at the first failure; commands already taken are not undone.
        if (sendHotkeyCommand(command, error) != CommandResult::Taken) {
            std::fprintf(stderr, "vorlent: %s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}
