/*
 * Keeps the latest resistance and temperature samples of one channel and judges from their spread
 * whether it has settled. start() empties the window, add() slides it forward by one sample and
 * addMiss() empties it again, so a full window holds readings with no miss between them.
 * isStable(), timedOut() and capture() all rest on stdDev(), which has no value until the window
 * is full.
 */
#include "calibrate/StabilityWindow.h"

#include "calibrate/CalibrationMath.h"

#include <algorithm>
#include <cmath>

// At least two samples, because stdDev() divides by the count less one.
StabilityWindow::StabilityWindow(int count, double threshold, std::chrono::milliseconds timeLimit)
    : m_count(std::max(count, 2)), m_threshold(threshold), m_timeLimit(timeLimit)
{
}

void StabilityWindow::start(std::chrono::milliseconds now)
{
    m_started = now;
    m_samples.clear();
    m_faultSeen = false;
}

void StabilityWindow::add(std::chrono::milliseconds, double ohms, double celsius)
{
    m_faultSeen = false;
    if (m_samples.size() == std::size_t(m_count))
        m_samples.pop_front();
    m_samples.push_back({ohms, celsius});
}

void StabilityWindow::addMiss(std::chrono::milliseconds, bool sensorFault)
{
    m_samples.clear();
    m_faultSeen = sensorFault;
}

std::optional<double> StabilityWindow::stdDev() const
{
    if (m_samples.size() < std::size_t(m_count))
        return std::nullopt;
    double mean = 0.0;
    for (const Sample& s : m_samples)
        mean += s.celsius;
    mean /= double(m_samples.size());
    double squares = 0.0;
    for (const Sample& s : m_samples)
        squares += (s.celsius - mean) * (s.celsius - mean);
    // Sample standard deviation: for 20.00, 20.02 and 20.04 the squares sum to 0.0008, and the
    // root of 0.0008 / 2 is 0.02.
    return std::sqrt(squares / double(m_samples.size() - 1));
}

bool StabilityWindow::isStable() const
{
    const std::optional<double> sd = stdDev();
    return sd && *sd <= m_threshold;
}

bool StabilityWindow::timedOut(std::chrono::milliseconds now) const
{
    return !isStable() && now - m_started >= m_timeLimit;
}

std::variant<CalibrationPoint, CalibrationRefusal> StabilityWindow::capture(double referenceCelsius,
                                                                            std::optional<quint16> moduleId,
                                                                            const QDateTime& time) const
{
    // Tested first, since the fault also emptied the window and would otherwise be reported as
    // NotStable.
    if (m_faultSeen)
        return CalibrationRefusal::SensorFault;
    const auto saturated = [](const Sample& s) { return s.ohms >= CalibrationMath::kSaturatedOhms; };
    const auto zero = [](const Sample& s) { return s.ohms <= 0.0; };
    // Tested before stability: readings stuck at a limit can have no spread and would pass as
    // settled.
    if (std::any_of(m_samples.begin(), m_samples.end(), saturated))
        return CalibrationRefusal::ResistanceSaturated;
    if (std::any_of(m_samples.begin(), m_samples.end(), zero))
        return CalibrationRefusal::ResistanceZero;
    if (!isStable())
        return CalibrationRefusal::NotStable;
    CalibrationPoint point;
    point.referenceCelsius = referenceCelsius;
    point.moduleId = moduleId;
    point.captured = time;
    double ohms = 0.0;
    double celsius = 0.0;
    for (const Sample& s : m_samples) {
        ohms += s.ohms;
        celsius += s.celsius;
    }
    point.ohms = ohms / double(m_samples.size());
    point.moduleCelsius = celsius / double(m_samples.size());
    return point;
}
