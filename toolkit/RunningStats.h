#pragma once

#include "record/PollOutcome.h"

#include <optional>

// Live statistics of one reading over a run: the last value, min, max, mean and standard deviation
// (Welford's update, so a 24 h run at 100 ms loses no precision), and how many polls missed it or
// found its sensor faulted. A miss or a fault is counted, never folded into the values.
class RunningStats {
public:
    void addValue(double value);
    void addMiss();
    void addFault();
    // One poll's share: the value when it came, else a fault or a miss by the poll's outcome.
    void addPoll(std::optional<double> value, PollOutcome outcome);

    // The last poll's value: nothing when the last poll did not get one.
    std::optional<double> current() const { return m_current; }
    std::optional<double> min() const;
    std::optional<double> max() const;
    std::optional<double> mean() const;
    // Sample standard deviation (n - 1); nothing below two values.
    std::optional<double> stdDev() const;

    int values() const { return m_count; }
    int polls() const { return m_count + m_misses + m_faults; }
    int misses() const { return m_misses; }
    int faults() const { return m_faults; }

private:
    std::optional<double> m_current;
    int m_count = 0;
    int m_misses = 0;
    int m_faults = 0;
    double m_mean = 0.0;
    double m_m2 = 0.0; // sum of squared deviations from the running mean
    double m_min = 0.0;
    double m_max = 0.0;
};
