#pragma once

#include "ctl/ExitCode.h"

#include <QStringList>

// kt70ctl's arguments: a subcommand with its parameters, and options that may stand before or after
// it (`kt70ctl --port COM3 read ch1` and `kt70ctl read ch1 --port COM3` are the same).
namespace CommandLine {

// Position of the subcommand's name in arguments (arguments[0] is the program), -1 when none is
// given. A word that is the value of an option before it ("--port read") is not the subcommand.
int findCommand(const QStringList& arguments);

// Parses, runs the subcommand and returns the process's exit code.
ExitCode run(const QStringList& arguments);

} // namespace CommandLine
