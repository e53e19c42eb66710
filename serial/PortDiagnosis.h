#pragma once

#include "PortInfo.h"
#include "PortProblem.h"
#include "SystemRoots.h"

#include <QList>
#include <optional>

// Looks for what keeps a port from working: processes holding it (from /proc), an FTDI latency timer
// above 1 ms (from sysfs), no access for this user.
class PortDiagnosis {
public:
    static constexpr int kBestLatencyMs = 1;

    explicit PortDiagnosis(SystemRoots roots = {});

    // Everything found, holders first.
    QList<PortProblem> diagnose(const PortInfo& port) const;
    // Processes other than this one with the device open, each named as the kind of holder it is.
    QList<PortProblem> holders(const QString& device) const;
    std::optional<PortProblem> latency(const PortInfo& port) const;
    std::optional<PortProblem> permission(const PortInfo& port) const;

private:
    SystemRoots m_roots;
};
