#pragma once

#include "ctl/ExitCode.h"
#include "ctl/WritePlan.h"

#include "device/Reading.h"

#include <optional>

class Session;

// Carries out a checked write plan on an open session: each parameter written and read back. A write
// that moves the module to another station, rate or framing moves the session after it, and the value
// is read back there, so the technician learns at once whether the module is still reachable.
class PlanWriter {
public:
    explicit PlanWriter(Session& session) : m_session(session) {}

    // Stops at the first failure, which it names on stderr; each success is a line on stdout.
    ExitCode run(const WritePlan& plan);

private:
    ExitCode writeAddress(const PlannedWrite& write);
    ExitCode writeLineSetting(const PlannedWrite& write);
    ExitCode readBackAfterMove(const PlannedWrite& write);
    ExitCode report(const PlannedWrite& write, const Outcome& outcome, std::optional<Reading> readBack);

    Session& m_session;
};
