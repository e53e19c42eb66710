#pragma once

#include <QString>

// What kt70ctl returns to the shell; scripts branch on these, so the numbers never change.
enum class ExitCode : int {
    Success = 0,
    UsageOrBadValue = 1,
    NoReply = 2,
    Exception = 3,
    ReadBackDiffers = 4,
    PortUnavailable = 5,
    ModuleFailed = 6,
    NotJudged = 7,
    OutputFailed = 8,
};

struct Outcome;

// The table of exit codes for --help and the README.
QString exitCodeHelp();
// The exit code a failed (or successful) operation ends the process with.
ExitCode exitCodeFor(const Outcome& outcome);

inline int toInt(ExitCode code)
{
    return static_cast<int>(code);
}
