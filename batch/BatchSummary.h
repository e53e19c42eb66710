#pragma once

#include "batch/UnitRecord.h"

#include <QVector>

// The figures of a batch for its reports: how many units, how many passed, the yield, and the units
// that failed with their reasons, in the order they were tried.
struct BatchSummary {
    int units = 0;
    int passed = 0;
    int failed = 0;
    int duplicates = 0; // units whose ID had been recorded before
    QVector<UnitRecord> failures;

    // Passed units over all units, in percent; 0 for an empty batch.
    double yieldPercent() const;

    static BatchSummary of(const QVector<UnitRecord>& units);
};
