#pragma once

#include "ctl/Invocation.h"

#include <QCommandLineOption>

// kt70ctl ports: every port with its COM number, device, adapter and whether this user may open it.
class PortsCommand {
public:
    static QList<QCommandLineOption> options();
    explicit PortsCommand(const Invocation& invocation) : m_invocation(invocation) {}
    ExitCode run();

private:
    const Invocation& m_invocation;
};
