#pragma once

#include "toolkit/RunningStats.h"

#include <chrono>
#include <optional>
#include <vector>

// One chamber step: when it ran, the reference over it, and per module and reading the error against
// the reference and the reading itself (its noise).
class ChamberStep {
public:
    ChamberStep(int number, std::chrono::milliseconds start, bool marked, std::size_t modules,
                std::size_t columns);

    int number() const { return m_number; }
    std::chrono::milliseconds start() const { return m_start; }
    std::optional<std::chrono::milliseconds> end() const { return m_end; }
    bool isMarked() const { return m_marked; }
    void close(std::chrono::milliseconds at) { m_end = at; }

    void addReference(double value) { m_reference.addValue(value); }
    void add(std::size_t module, std::size_t column, double value, double reference);

    const RunningStats& reference() const { return m_reference; }
    const RunningStats& error(std::size_t module, std::size_t column) const
    {
        return m_error[module][column];
    }
    const RunningStats& value(std::size_t module, std::size_t column) const
    {
        return m_value[module][column];
    }
    // Highest minus lowest mean error over the modules with readings in the step.
    std::optional<double> spread(std::size_t column) const;

private:
    int m_number;
    std::chrono::milliseconds m_start;
    std::optional<std::chrono::milliseconds> m_end;
    bool m_marked;
    RunningStats m_reference;
    std::vector<std::vector<RunningStats>> m_error;
    std::vector<std::vector<RunningStats>> m_value;
};
