/*
 * Finds steps in the reference: a sliding window must span the hold time within the band, then its
 * mean becomes the level that later samples are compared with.
 */
#include "chamber/StepFinder.h"

#include <algorithm>
#include <cmath>

bool StepFinder::windowWithinBand() const
{
    const auto [lo, hi] = std::minmax_element(m_window.begin(), m_window.end(),
                                              [](const Point& a, const Point& b) { return a.v < b.v; });
    return hi->v - lo->v <= m_band;
}

StepFinder::Change StepFinder::add(std::chrono::milliseconds elapsed, double reference)
{
    if (m_inStep) {
        if (std::abs(reference - m_level) <= m_band)
            return Change::None;
        m_inStep = false;
        m_window.clear();
        // The sample that ended the step starts the next window, so a new hold counts from it.
        m_window.push_back({elapsed, reference});
        return Change::Ended;
    }
    m_window.push_back({elapsed, reference});
    // With a band of 0.2, 25.0, 25.2, 25.3 loses 25.0; the newest sample always stays.
    while (m_window.size() > 1 && !windowWithinBand())
        m_window.pop_front();
    if (elapsed - m_window.front().t < m_hold)
        return Change::None;
    double sum = 0.0;
    for (const Point& p : m_window)
        sum += p.v;
    m_level = sum / double(m_window.size());
    m_inStep = true;
    m_window.clear();
    return Change::Started;
}
