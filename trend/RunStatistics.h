#pragma once

#include "record/PollRow.h"
#include "record/ReadingColumn.h"
#include "toolkit/RunningStats.h"
#include "trend/ChannelDifference.h"
#include "trend/DriftFit.h"

#include <optional>
#include <vector>

// Everything the trend window shows under its plot, fed one poll row at a time: per reading column
// its statistics and drift, per poll the outcome counts, and CH1 - CH2 when both channels are polled.
class RunStatistics {
public:
    explicit RunStatistics(ReadingColumns columns);

    void add(const PollRow& row);

    const ReadingColumns& columns() const { return m_columns; }
    const RunningStats& reading(std::size_t column) const { return m_readings[column]; }
    std::optional<double> driftPerHour(std::size_t column) const { return m_drift[column].slopePerHour(); }
    // Nothing unless both channels are among the columns.
    const ChannelDifference* difference() const { return m_difference ? &*m_difference : nullptr; }

    int polls() const { return m_polls; }
    // Polls that got no answer at all: no reply, exception, failed check.
    int misses() const { return m_misses; }
    // Polls that found a sensor open or shorted.
    int faults() const { return m_faults; }

private:
    ReadingColumns m_columns;
    std::vector<RunningStats> m_readings;
    std::vector<DriftFit> m_drift;
    std::optional<ChannelDifference> m_difference;
    std::optional<std::size_t> m_ch1;
    std::optional<std::size_t> m_ch2;
    int m_polls = 0;
    int m_misses = 0;
    int m_faults = 0;
};
