#pragma once

#include "ctl/ExitCode.h"
#include "ctl/WriteHistory.h"
#include "device/WritePlan.h"

#include "device/Reading.h"

#include <optional>

class Session;

// Carries out a checked write plan on an open session: each parameter written and read back. A write
// that moves the module to another station, rate or framing moves the session after it, and the value
// is read back there, so the technician learns at once whether the module is still reachable.
class PlanWriter {
public:
    // file: the profile the plan came from, for the module's history.
    explicit PlanWriter(Session& session, QString file = QString())
        : m_session(session), m_file(std::move(file))
    {
    }

    // Stops at the first failure, which it names on stderr; each success is a line on stdout. The
    // module's history gets what was written (ctl/WriteHistory.h).
    ExitCode run(const WritePlan& plan);

private:
    ExitCode writeAll(const WritePlan& plan);
    ExitCode writeAddress(const PlannedWrite& write);
    ExitCode writeLineSetting(const PlannedWrite& write);
    ExitCode readBackAfterMove(const PlannedWrite& write);
    ExitCode report(const PlannedWrite& write, const Outcome& outcome, std::optional<Reading> readBack);

    Session& m_session;
    QString m_file;
    WriteHistory* m_history = nullptr;
};
