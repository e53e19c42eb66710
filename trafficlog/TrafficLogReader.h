#pragma once

#include "trafficlog/LogError.h"
#include "trafficlog/TrafficEntry.h"

#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <optional>
#include <set>

// Reads a traffic log back: every whole line that is an entry; a last line without its line end
// (a run that crashed while writing it) is left out, as are lines no entry can be made of.
class TrafficLogReader {
public:
    struct Result {
        QList<TrafficEntry> entries;
        int skippedLines = 0;     // whole lines that were not entries
        bool cutLastLine = false; // the file ended inside a line
        std::optional<LogError> error;
    };

    // Limits on what is shown; unset fields let everything through. Times without an offset are
    // the local wall-clock times written in the log, times with one are compared as instants.
    struct Filter {
        std::optional<QDateTime> from; // inclusive
        std::optional<QDateTime> to;   // inclusive
        std::optional<int> station;
        std::set<TrafficEntry::Outcome> outcomes;

        bool matches(const TrafficEntry& entry) const;
    };

    static Result read(const QString& path);
    static Result read(QIODevice& device);
    static QList<TrafficEntry> filtered(const QList<TrafficEntry>& entries, const Filter& filter);
    // A fixed-width table with a heading line, one row per entry.
    static QString formatTable(const QList<TrafficEntry>& entries);
};
