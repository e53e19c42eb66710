#pragma once

#include "base/Framing.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// One line of the traffic log: a frame that went out or came in, or an event without bytes (no
// reply, a failed write), with what the tool made of it. Typed until written: the line form and the
// reader's table are made from these fields.
struct TrafficEntry {
    enum class Direction { Sent, Received, Event };
    enum class Outcome {
        Sent,         // a request went out
        Decoded,      // a fitting reply, value holds its reading
        Confirmed,    // a write's reply equals the request
        Refused,      // a write's reply differs from the request
        Exception,    // an exception reply, exceptionCode holds its code
        NoReply,      // nothing came within the reply window
        CheckFailed,  // bytes that fail the frame check
        Late,         // a reply after its window had closed
        OtherStation, // a checked frame from another station address
        Unexpected,   // a checked frame that answers no waiting request
        Cancelled,    // a request replaced by the next before its reply came
        Dropped,      // a frame the monitor left out (cut or not shown)
        WriteFailed,  // the frame could not be written to the port
        Note,         // anything else worth keeping (port opened, closed ...)
        LogFull,      // the size cap was reached: the log stops here for the day
    };
    using Parity = ::Parity;

    qint64 utcMs = -1;    // milliseconds since 1970 UTC; -1 until stamped
    int utcOffsetSec = 0; // the local time's offset from UTC when it was stamped
    Direction direction = Direction::Event;
    QString port;   // "COM3"
    QString device; // "/dev/ttyUSB0"
    int baud = 0;   // 0: not known
    Parity parity = Parity::None;
    int stopBits = 1;
    int station = -1; // -1: not known
    QByteArray bytes;
    Outcome outcome = Outcome::Note;
    int exceptionCode = -1; // Exception only
    QString value;          // the decoded value as the tool shows it
    QString detail;         // a short why (the mismatch, the library's status ...)

    bool stamped() const { return utcMs >= 0; }
    void stamp(const QDateTime& time);
    QDateTime localTime() const;

    bool operator==(const TrafficEntry&) const = default;
};

// The stable keywords of the log file and of the reader's filters ("no-reply", "late" ...).
QString outcomeKeyword(TrafficEntry::Outcome outcome);
std::optional<TrafficEntry::Outcome> outcomeFromKeyword(const QString& keyword);
QString directionKeyword(TrafficEntry::Direction direction);
// "9600 8N1", empty when the rate is not known.
QString lineSettingsText(const TrafficEntry& entry);

// One log line without its line end: tab-separated fields, tab, line ends and backslash escaped.
QByteArray toLogLine(const TrafficEntry& entry);
// The entry of a line (without its line end); nothing for a line that is not a whole entry.
std::optional<TrafficEntry> fromLogLine(const QByteArray& line);
// The first line of every file, naming the columns; the reader skips lines beginning with '#'.
QByteArray logHeaderLine();
