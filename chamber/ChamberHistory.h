#pragma once

#include "history/HistoryEvent.h"

#include <QString>

#include <vector>

class ChamberRun;

// A finished chamber run as events of its modules' histories: one per module whose ID was read, with
// its verdict, its station and line, the record file, and its mean error against the reference at each
// step (what the history window plots over a module's life).
namespace ChamberHistory {

std::vector<HistoryEvent> events(const ChamberRun& run);
// Writes the events to the history file, each in its own transaction; empty when all were kept, else
// why not (the record and the verdicts are kept either way).
QString keep(const ChamberRun& run, const QString& historyPath);

} // namespace ChamberHistory
