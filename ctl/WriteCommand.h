#pragma once

#include "ctl/Invocation.h"

#include <QCommandLineOption>

// kt70ctl write PARAM=VALUE...: every value checked first (nothing written when one is bad), then each
// written and read back.
class WriteCommand {
public:
    static QList<QCommandLineOption> options() { return {}; }
    explicit WriteCommand(const Invocation& invocation) : m_invocation(invocation) {}
    ExitCode run();

private:
    const Invocation& m_invocation;
};
