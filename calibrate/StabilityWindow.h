#pragma once

#include "calibrate/CalibrationPoint.h"
#include "calibrate/CalibrationRefusal.h"

#include <chrono>
#include <deque>
#include <optional>
#include <variant>

// Decides when a channel has settled in its bath: the standard deviation of its temperature over the
// last N readings below a threshold. A capture then averages that window, resistance and temperature.
// A sensor fault or a missed reading empties the window; not settling within the time limit refuses.
class StabilityWindow {
public:
    static constexpr int kDefaultCount = 10;
    static constexpr double kDefaultThreshold = 0.02; // °C
    static constexpr std::chrono::milliseconds kDefaultTimeLimit = std::chrono::minutes(10);

    explicit StabilityWindow(int count = kDefaultCount, double threshold = kDefaultThreshold,
                             std::chrono::milliseconds timeLimit = kDefaultTimeLimit);

    // Starts waiting at now (elapsed on the caller's clock); forgets what came before.
    void start(std::chrono::milliseconds now);
    void add(std::chrono::milliseconds now, double ohms, double celsius);
    // A reading the poll did not get, or one with the sensor faulted.
    void addMiss(std::chrono::milliseconds now, bool sensorFault);

    void setThreshold(double celsius) { m_threshold = celsius; }
    double threshold() const { return m_threshold; }
    int count() const { return m_count; }
    int filled() const { return int(m_samples.size()); }

    // Standard deviation of the temperatures in the window, once it is full.
    std::optional<double> stdDev() const;
    bool isStable() const;
    // Not stable, and the time limit since start() has run out.
    bool timedOut(std::chrono::milliseconds now) const;

    // The averaged point, or why there is none: not stable yet (or any more), fault, saturated, zero.
    std::variant<CalibrationPoint, CalibrationRefusal>
    capture(double referenceCelsius, std::optional<quint16> moduleId, const QDateTime& time) const;

private:
    struct Sample {
        double ohms;
        double celsius;
    };

    int m_count;
    double m_threshold;
    std::chrono::milliseconds m_timeLimit;
    std::chrono::milliseconds m_started{0};
    std::deque<Sample> m_samples;
    bool m_faultSeen = false; // the last reading was a sensor fault
};
