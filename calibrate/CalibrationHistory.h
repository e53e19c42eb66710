#pragma once

#include "calibrate/CalibrationLog.h"
#include "history/HistoryEvent.h"

#include <optional>

// A calibration as an event of its module's history, and back: the event keeps everything the
// certificate shows, so that a lost certificate can be drawn again from the history alone.
namespace CalibrationHistory {

// file: the certificate when one was written, else the log (its SHA-256 is the caller's to add);
// tool: the program that wrote it.
HistoryEvent event(const CalibrationRecord& record, const QString& file, const QString& tool);
// The calibration an event holds; nothing for another kind or an event without its points.
std::optional<CalibrationRecord> record(const HistoryEvent& event);
// The log row and the event it became share this key: an import of the log takes the row once.
QString sourceKey(const CalibrationRecord& record);
// Writes the event to the history file; empty when it was kept, else why not (the log and the
// certificate are kept either way).
QString keep(const CalibrationRecord& record, const QString& file, const QString& historyPath);

} // namespace CalibrationHistory
