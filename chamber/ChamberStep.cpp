/*
 * Gathers one step's statistics in two grids indexed by module, then column: one takes reading
 * minus reference, the other the plain reading. Indices are not checked, so they must stay below
 * the counts given to the constructor.
 */
#include "chamber/ChamberStep.h"

#include <algorithm>

ChamberStep::ChamberStep(int number, std::chrono::milliseconds start, bool marked, std::size_t modules,
                         std::size_t columns)
    : m_number(number), m_start(start), m_marked(marked),
      m_error(modules, std::vector<RunningStats>(columns)),
      m_value(modules, std::vector<RunningStats>(columns))
{
}

void ChamberStep::add(std::size_t module, std::size_t column, double value, double reference)
{
    m_error[module][column].addValue(value - reference);
    m_value[module][column].addValue(value);
}

std::optional<double> ChamberStep::spread(std::size_t column) const
{
    // Both stay empty until a module has a mean; mean errors of 0.1, -0.2 and none give 0.3, and a
    // single module gives 0.
    std::optional<double> lo, hi;
    for (const auto& module : m_error) {
        if (const std::optional<double> m = module[column].mean()) {
            lo = lo ? std::min(*lo, *m) : *m;
            hi = hi ? std::max(*hi, *m) : *m;
        }
    }
    if (!lo)
        return std::nullopt;
    return *hi - *lo;
}
