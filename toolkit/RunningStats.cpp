/*
 * Folds each poll into running totals without storing the values, so cost per poll is constant.
 * Each poll ends as a value, a miss or a fault, and the last two clear the current reading but
 * leave the statistics alone.
 */
#include "toolkit/RunningStats.h"

#include <algorithm>
#include <cmath>

void RunningStats::addValue(double value)
{
    m_current = value;
    ++m_count;
    // The delta uses the old mean and the second factor the new one. For 2 then 4: delta 2, mean
    // 3, m_m2 2, so stdDev gives sqrt(2 / 1), about 1.41.
    const double delta = value - m_mean;
    m_mean += delta / m_count;
    m_m2 += delta * (value - m_mean);
    m_min = m_count == 1 ? value : std::min(m_min, value);
    m_max = m_count == 1 ? value : std::max(m_max, value);
}

void RunningStats::addMiss()
{
    m_current.reset();
    ++m_misses;
}

void RunningStats::addFault()
{
    m_current.reset();
    ++m_faults;
}

void RunningStats::addPoll(std::optional<double> value, PollOutcome outcome)
{
    if (value)
        addValue(*value);
    else if (outcome == PollOutcome::Fault)
        addFault();
    else
        addMiss();
}

std::optional<double> RunningStats::min() const
{
    return m_count > 0 ? std::optional(m_min) : std::nullopt;
}

std::optional<double> RunningStats::max() const
{
    return m_count > 0 ? std::optional(m_max) : std::nullopt;
}

std::optional<double> RunningStats::mean() const
{
    return m_count > 0 ? std::optional(m_mean) : std::nullopt;
}

std::optional<double> RunningStats::stdDev() const
{
    return m_count > 1 ? std::optional(std::sqrt(m_m2 / (m_count - 1))) : std::nullopt;
}
