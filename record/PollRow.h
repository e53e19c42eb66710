#pragma once

#include "record/PollOutcome.h"

#include <QDateTime>

#include <chrono>
#include <optional>
#include <vector>

// One poll as the monitor, the trend window and the chamber run record it. Values are in degrees
// Celsius, one per reading column of the record in the record's order; a reading the poll did not
// get (no reply, sensor fault) is empty, never a made-up number.
struct PollRow {
    QDateTime time;                            // when the poll was sent, local time
    std::chrono::milliseconds elapsed{0};      // since the run started
    std::optional<int> station;                // written only when the record has a station column
    std::vector<std::optional<double>> values; // one per reading column
    PollOutcome outcome = PollOutcome::Ok;
};
