/*
 * Tallies unit records in one pass and copies the failed ones; 100.0 makes the yield a double, so
 * 2 of 3 gives 66.67, not 66.
 */
#include "batch/BatchSummary.h"

double BatchSummary::yieldPercent() const
{
    return units == 0 ? 0.0 : 100.0 * passed / units;
}

BatchSummary BatchSummary::of(const QVector<UnitRecord>& units)
{
    BatchSummary s;
    for (const UnitRecord& u : units) {
        ++s.units;
        if (u.duplicate)
            ++s.duplicates;
        if (u.pass) {
            ++s.passed;
        } else {
            ++s.failed;
            s.failures.push_back(u);
        }
    }
    return s;
}
