#pragma once

#include "ctl/Invocation.h"

#include <QCommandLineOption>

// kt70ctl dump: every writable parameter as a JSON profile on stdout, for apply.
class DumpCommand {
public:
    static QList<QCommandLineOption> options() { return {}; }
    explicit DumpCommand(const Invocation& invocation) : m_invocation(invocation) {}
    ExitCode run();

private:
    const Invocation& m_invocation;
};
