#pragma once

#include "record/ReadingColumn.h"
#include "translations/Speech.h"

#include <QString>

#include <chrono>
#include <optional>

// The first time a module broke one of the chamber run's criteria, with what was found and allowed.
struct ChamberFailure {
    // In the order they are reported when two fail at the same moment.
    enum class Criterion { StepError, StdDev, Misses, Faults, NoAnswer };

    Criterion criterion = Criterion::NoAnswer;
    int step = 0;                        // the step's number, for the error and the noise
    std::optional<ReadingColumn> column; // the reading, for the error and the noise
    double found = 0.0;
    double limit = 0.0;
    std::chrono::milliseconds elapsed{0};
};

// "step 2 ch1 error +0.62 °C, allowed ±0.30 °C", "4 polls missed, at most 3 allowed", "never answered":
// the English the report, the history and kt70ctl keep.
QString describe(const ChamberFailure& failure);
// The same in a voice's words: the window says it in its own language.
QString describe(const ChamberFailure& failure, Speech::Voice voice);
