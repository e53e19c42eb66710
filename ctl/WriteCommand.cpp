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
    const std::optional<LineOptions> line = Session::lineOptions(m_invocation);
    if (!line)
        return ExitCode::UsageOrBadValue;
    Session session(*line);
    if (const ExitCode opened = session.open(); opened != ExitCode::Success)
        return opened;
    return PlanWriter(session).run(plan);
}
