/*
 * Turns each poll into CH1 - CH2, or into a poll without a value: 20.0 and 20.5 count as -0.5 in
 * the statistics and 0.5 for the largest gap.
 */
#include "trend/ChannelDifference.h"

#include <algorithm>
#include <cmath>

void ChannelDifference::add(std::optional<double> ch1, std::optional<double> ch2, PollOutcome outcome)
{
    if (ch1 && ch2) {
        const double d = *ch1 - *ch2;
        m_maxAbs = std::max(m_maxAbs, std::abs(d));
        m_stats.addValue(d);
    } else {
        m_stats.addPoll(std::nullopt, outcome);
    }
}

std::optional<double> ChannelDifference::maxAbs() const
{
    // The starting 0.0 is no measured gap, so it is withheld until a pair has come.
    return m_stats.values() > 0 ? std::optional(m_maxAbs) : std::nullopt;
}
