/*
 * Spreads each poll row over per-column statistics and drift fits, the outcome counts and, when
 * both channels are present, their difference. The columns are fixed at construction, and all
 * per-column lists share their index.
 */
#include "trend/RunStatistics.h"

// The sizes come from m_columns, not from the moved-from argument, so m_columns must stay declared
// ahead of the two lists.
RunStatistics::RunStatistics(ReadingColumns columns)
    : m_columns(std::move(columns)), m_readings(m_columns.size()), m_drift(m_columns.size())
{
    // If a channel appears twice, its first column is the one compared.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].reading == ReadingColumn::Reading::Ch1 && !m_ch1)
            m_ch1 = i;
        if (m_columns[i].reading == ReadingColumn::Reading::Ch2 && !m_ch2)
            m_ch2 = i;
    }
    if (m_ch1 && m_ch2)
        m_difference.emplace();
}

void RunStatistics::add(const PollRow& row)
{
    ++m_polls;
    if (row.outcome == PollOutcome::Fault)
        ++m_faults;
    else if (row.outcome != PollOutcome::Ok)
        ++m_misses;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        // A row shorter than the columns counts as having no value there: the poll still reaches
        // the statistics, but the drift fit gets no point.
        const std::optional<double> value = i < row.values.size() ? row.values[i] : std::nullopt;
        m_readings[i].addPoll(value, row.outcome);
        if (value)
            m_drift[i].add(row.elapsed, *value);
    }
    if (m_difference) {
        const auto valueAt = [&row](std::size_t i) {
            return i < row.values.size() ? row.values[i] : std::nullopt;
        };
        m_difference->add(valueAt(*m_ch1), valueAt(*m_ch2), row.outcome);
    }
}
