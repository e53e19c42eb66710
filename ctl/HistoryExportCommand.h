#pragma once

#include "ctl/Invocation.h"

// kt70ctl history export --csv FILE [--since DATE] [--kind KIND] [--verdict V]: every module's events
// (HistoryCsv's columns) for a quality system, written as they are read and replaced in one step.
class HistoryExportCommand {
public:
    explicit HistoryExportCommand(const Invocation& invocation) : m_invocation(invocation) {}
    ExitCode run();

private:
    const Invocation& m_invocation;
};
