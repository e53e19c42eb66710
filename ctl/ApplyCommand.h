#pragma once

#include "ctl/Invocation.h"

#include <QCommandLineOption>

// kt70ctl apply FILE: a profile made by dump, checked whole before anything is written, then written
// with read-back ("-" reads the profile from stdin).
class ApplyCommand {
public:
    static QList<QCommandLineOption> options() { return {}; }
    explicit ApplyCommand(const Invocation& invocation) : m_invocation(invocation) {}
    ExitCode run();

private:
    const Invocation& m_invocation;
};
