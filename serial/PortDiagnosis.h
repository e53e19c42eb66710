#pragma once

#include "serial/PortInfo.h"
#include "serial/PortProblem.h"
#include "serial/SystemRoots.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>

// Looks for what keeps a port from working: processes holding it (from /proc), an FTDI latency timer
// above 1 ms (from sysfs), no access for this user.
class PortDiagnosis {
public:
    static constexpr int kBestLatencyMs = 1;

    explicit PortDiagnosis(SystemRoots roots = {});

    // Everything found, holders first: for a port that failed to open. When /proc shows no holder, the
    // device is opened once to look for another program's lock.
    QList<PortProblem> diagnose(const PortInfo& port) const;
    // Every port's problems, in the order of the ports; /proc is read once for all of them. No device
    // is opened (an open raises DTR, which resets some devices).
    QList<QList<PortProblem>> diagnose(const QList<PortInfo>& ports) const;
    // Processes other than this one with the device open, each named as the kind of holder it is.
    QList<PortProblem> holders(const QString& device) const;
    // The same for several devices in one pass over /proc, keyed by the device as given.
    QHash<QString, QList<PortProblem>> holders(const QStringList& devices) const;
    // A lock or exclusive open on the device by a process that /proc does not show (another user's).
    static bool lockedElsewhere(const QString& device);
    std::optional<PortProblem> latency(const PortInfo& port) const;
    std::optional<PortProblem> permission(const PortInfo& port) const;

private:
    void addFindings(const PortInfo& port, QList<PortProblem>& found) const;

    SystemRoots m_roots;
};

// The window's monitor lines naming what holds a busy port (the process, or that none can be seen).
QStringList holderMonitorLines(const PortInfo& port, const PortDiagnosis& diagnosis);

// What `kt70ctl ports` prints: each port's line, then one indented line per problem found.
QStringList portReport(const QList<PortInfo>& ports, const PortDiagnosis& diagnosis);
