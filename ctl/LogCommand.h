#pragma once

#include "ctl/Invocation.h"

#include <QCommandLineOption>

// kt70ctl log show FILE [--from TIME] [--to TIME] [--station N] [--outcome KIND,...]: a traffic log
// (one that --log wrote, or the window's daily file) as a table.
class LogCommand {
public:
    static QList<QCommandLineOption> options();
    explicit LogCommand(const Invocation& invocation) : m_invocation(invocation) {}
    ExitCode run();

private:
    const Invocation& m_invocation;
};
