/*
 * Sorts polls into missed and answered, and counts sensor faults and good readings among the
 * answered ones.
 */
#include "ctl/MonitorTally.h"

#include <algorithm>

void MonitorTally::add(const PollRow& row)
{
    ++m_polls;
    if (row.outcome != PollOutcome::Ok && row.outcome != PollOutcome::Fault)
        return;
    ++m_answered;
    if (row.outcome == PollOutcome::Fault)
        ++m_faults;
    // Faults and good polls overlap: a Fault row with one value empty and the other 21.5 raises
    // both counters.
    if (std::any_of(row.values.begin(), row.values.end(), [](const auto& v) { return v.has_value(); }))
        ++m_good;
}

QString MonitorTally::summary() const
{
    return QStringLiteral("%1 %2: %3 answered, %4 missed, %5 with a sensor fault")
        .arg(m_polls)
        .arg(m_polls == 1 ? QStringLiteral("poll") : QStringLiteral("polls"))
        .arg(m_answered)
        .arg(missed())
        .arg(m_faults);
}
