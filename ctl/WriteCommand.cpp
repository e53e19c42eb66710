/*
 * Checks the whole request before touching the line: a parse error or a plan error ends with
 * UsageOrBadValue while no port is open. Only a valid plan opens a session and goes to PlanWriter,
 * whose exit code is returned.
 */
#include "ctl/WriteCommand.h"

#include "ctl/Console.h"
#include "ctl/PlanWriter.h"
#include "ctl/Session.h"

ExitCode WriteCommand::run()
{
    const AssignmentsResult parsed = parseAssignments(m_invocation.arguments);
    if (!parsed.ok()) {
        Console::message(parsed.error + QStringLiteral("; nothing written"));
        return ExitCode::UsageOrBadValue;
    }
    const WritePlan plan = WritePlan::from(parsed.assignments);
    if (!plan.ok()) {
        Console::message(describe(*plan.error) + QStringLiteral("; nothing written"));
        return ExitCode::UsageOrBadValue;
    }
    const Session::Opened opened = Session::openFrom(m_invocation);
    if (!opened.session)
        return opened.exit;
    // The session stays owned by opened, which outlives the writer.
    Session& session = *opened.session;
    return PlanWriter(session).run(plan);
}
