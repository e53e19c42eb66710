#pragma once

#include "trafficlog/LogError.h"
#include "trafficlog/TrafficEntry.h"

#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <functional>
#include <optional>
#include <set>

// Reads a traffic log back: every whole line that is an entry; a last line without its line end
// (a run that crashed while writing it) is left out, as are lines no entry can be made of. A log is
// anybody's file: a line longer than any entry is passed over without being held whole, and what a
// field holds is shown with its control characters escaped.
class TrafficLogReader {
public:
    // Far past the longest entry (a 256-byte frame in hex, a long detail).
    static constexpr qint64 kMaxLineBytes = 64 * 1024;

    struct Result {
        QList<TrafficEntry> entries; // read() only; scan() hands each to its visitor
        int entryCount = 0;
        int skippedLines = 0;     // whole lines that were not entries
        bool cutLastLine = false; // the file ended inside a line
        bool hasHeader = false;   // the log's own first line was seen
        std::optional<LogError> error;

        // Neither the log's header nor a single entry among lines that were read.
        bool notALog() const { return !hasHeader && entryCount == 0 && (skippedLines > 0 || cutLastLine); }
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
    // Entry by entry, in memory bounded by the longest line, whatever the size of the file.
    static Result scan(QIODevice& device, const std::function<void(const TrafficEntry&)>& visit);
    static QList<TrafficEntry> filtered(const QList<TrafficEntry>& entries, const Filter& filter);
    // A fixed-width table with a heading line, one row per entry.
    static QString formatTable(const QList<TrafficEntry>& entries);
    // The same table a row at a time: the bytes column as wide as the widest that will be shown.
    static int bytesWidth(const TrafficEntry& entry);
    static QString tableHeading(int bytesWidth);
    static QString tableRow(const TrafficEntry& entry, int bytesWidth);
    // Text from a log as it may be put on a terminal: control characters, line and paragraph
    // separators and direction overrides as \xHH or \uHHHH, so that a field can neither move the
    // cursor nor end its line.
    static QString shown(const QString& text);
};
