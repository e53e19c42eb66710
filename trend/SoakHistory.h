#pragma once

#include "history/HistoryEvent.h"

#include <QString>

#include <optional>

class TrendRun;

// A judged soak run as an event of its module's history: its verdict, the first failure, the record,
// and with a band its mean error against the band's reference (one step, as a chamber run has many).
namespace SoakHistory {

// Nothing for a run that is not judged or whose module gave no ID.
std::optional<HistoryEvent> event(const TrendRun& run);
// Writes it to the history file; empty when it was kept (or there is nothing to keep), else why not.
QString keep(const TrendRun& run, const QString& historyPath);

} // namespace SoakHistory
