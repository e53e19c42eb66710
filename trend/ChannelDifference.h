#pragma once

#include "toolkit/RunningStats.h"

#include <optional>

// CH1 minus CH2 over a run, for polls that got both; the largest gap either way is kept as well,
// because two probes in one bath are judged by how far apart they ever were.
class ChannelDifference {
public:
    void add(std::optional<double> ch1, std::optional<double> ch2, PollOutcome outcome);

    const RunningStats& stats() const { return m_stats; }
    std::optional<double> maxAbs() const;

private:
    RunningStats m_stats;
    double m_maxAbs = 0.0;
};
