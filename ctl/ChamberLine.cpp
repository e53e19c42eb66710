/*
 * Passes each call on to the Session it owns, whose full type is needed here and not by code that
 * includes the header.
 */
#include "ctl/ChamberLine.h"

#include "ctl/Session.h"

ChamberLine::ChamberLine(const LineOptions& options, std::chrono::milliseconds turnaround)
    : m_session(std::make_unique<Session>(options, turnaround))
{
}

// Defaulted here because unique_ptr needs the complete Session to delete it.
ChamberLine::~ChamberLine() = default;

std::optional<LineOptions> ChamberLine::lineOptions(const Invocation& invocation)
{
    return Session::lineOptions(invocation);
}

ExitCode ChamberLine::open()
{
    return m_session->open();
}

QString ChamberLine::lineText() const
{
    return m_session->lineText();
}

TransactionEngine& ChamberLine::engine()
{
    return m_session->engine();
}

Clock& ChamberLine::clock()
{
    return m_session->clock();
}
