/*
 * Keeps running means and sums of deviations from which the slope of value over time is taken at
 * any moment.
 */
#include "trend/DriftFit.h"

void DriftFit::add(std::chrono::milliseconds elapsed, double value)
{
    const double t = std::chrono::duration<double>(elapsed).count();
    ++m_count;
    const double dt = t - m_meanT;
    m_meanT += dt / m_count;
    m_meanV += (value - m_meanV) / m_count;
    // One factor uses the mean before this pair and the other the mean after it; that mix makes
    // the sums exact. For (0 s, 1) and (10 s, 3), dt is 10 and the means become 5 and 2, so m_sTT
    // is 50, m_sTV is 10 and the slope 0.2 per second, or 720 per hour.
    m_sTT += dt * (t - m_meanT);
    m_sTV += dt * (value - m_meanV);
}

std::optional<double> DriftFit::slopePerHour() const
{
    // Pairs that all share one time leave m_sTT at 0, which must not be divided by.
    if (m_count < 2 || m_sTT <= 0.0)
        return std::nullopt;
    return m_sTV / m_sTT * 3600.0;
}
