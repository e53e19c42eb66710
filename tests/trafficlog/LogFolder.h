#pragma once

#include "trafficlog/TrafficEntry.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <ostream>

// Small helpers shared by the traffic log tests.
namespace LogFolder {

QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);
// The entries of a session with every outcome kind, as the tool would log them.
QList<TrafficEntry> everyOutcome();
// A frame entry at the given time on station 1, 9600 8N1.
TrafficEntry entryAt(const QDateTime& time, TrafficEntry::Outcome outcome, int station = 1);

} // namespace LogFolder

// gtest shows an entry as its log line.
void PrintTo(const TrafficEntry& entry, std::ostream* os);
