#pragma once

#include "platform/hotkeys/hotkeyaction.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the command line asks of the program. With no arguments it starts;
// with commands it hands them to the running program and ends.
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
    QList<HotkeyAction> commands;
    QString error;
};

// arguments: without the program's name.
CommandLine parseCommandLine(const QStringList &arguments);

QString usageLine();
QString helpText();

// Sends the commands to the running program in order and returns the exit
// code: 0 when every one was taken, 1 otherwise, after one line on standard
// error. Needs a QCoreApplication.
int sendCommands(const QList<HotkeyAction> &commands);
