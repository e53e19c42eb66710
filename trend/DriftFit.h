#pragma once

#include <chrono>
#include <optional>

// Least-squares line through (time, value) pairs, updated one pair at a time in constant memory:
// running means and co-moments, so a long run at a fine interval keeps its precision.
class DriftFit {
public:
    void add(std::chrono::milliseconds elapsed, double value);

    // Slope of the fitted line in units per hour; nothing until two distinct times.
    std::optional<double> slopePerHour() const;
    int count() const { return m_count; }

private:
    int m_count = 0;
    double m_meanT = 0.0; // seconds
    double m_meanV = 0.0;
    double m_sTT = 0.0;
    double m_sTV = 0.0;
};
